// Writing tree text: layout, chains, quoted names, values that need quoting, and files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <filesystem>
#include <string>

#include "common/file_bytes.h"
#include "xnode/xnode.h"

// A node with one child and no value of its own joins that child's name in a dotted chain, so n
// and a share a line. The chain stops at a, which has two children and needs a scope. Giving a a
// value puts it between '=' and '{' without changing the layout.
TEST(XNodeDump, LayoutWithChainsIndentAndCrLf) {
  XNode root;
  XNode n = root["n"];
  n["a.b.c"] = "1";
  n["a.d"] = "2";
  EXPECT_STREQ(n.dump(), "n.a = {\r\n b.c = 1\r\n d = 2\r\n}\r\n");
  n["a"] = "va";
  EXPECT_STREQ(n.dump(), "n.a = va {\r\n b.c = 1\r\n d = 2\r\n}\r\n");
}

// Looking up a path creates its nodes, but a branch without values is not written. It still counts
// as a child: the root has two children here and opens a scope under its empty name, where a root
// with the single child k is written as "k = ...".
TEST(XNodeDump, EmptyNodesDoNotAppear) {
  XNode root;
  root["empty.deeper"];
  root["x"] = "1";
  EXPECT_STREQ(root.dump(), " = {\r\n x = 1\r\n}\r\n");
  XNode lonely;
  lonely["a.b"];
  EXPECT_STREQ(lonely.dump(), "");
}

// The quotes of 'a.b' are part of the stored name, while those around C:x are added in writing.
// Byte order puts the quote character first, then 'C', then 'p'.
TEST(XNodeDump, NamesWithColonOrDotAreQuoted) {
  XNode root;
  root["C:x"] = "1";
  root["'a.b'"] = "2";
  root["plain"] = "3";
  EXPECT_STREQ(root.dump(), " = {\r\n 'a.b' = 2\r\n \"C:x\" = 1\r\n plain = 3\r\n}\r\n");
}

TEST(XNodeDump, ValuesAreQuotedOrEscapedOnlyWhenNeeded) {
  struct Case {
    const char* value;
    const char* written;
  };
  // A value is quoted when plain text would read back differently: 2.50 would become the number
  // 2.5, and "//" would start a comment. A backslash is doubled only where it would form an
  // escape, so c:\dir stays as it is.
  const Case cases[] = {
      {"Sichern unter...", "Sichern unter..."},
      {"c:\\dir", "c:\\dir"},
      {"42", "42"},
      {"line\none", "line\\none"},
      {"a\\nb", "a\\\\nb"},
      {"x; y", "'x; y'"},
      {"2.50", "'2.50'"},
      {"{braces}", "'{braces}'"},
      {"http://host", "'http://host'"},
      {"  padded  ", "'  padded  '"},
      {"it's", "it's"},
      {"'quoted' = x;", "\"'quoted' = x;\""},
  };
  for (const Case& c : cases) {
    XNode root;
    root["k"] = c.value;
    EXPECT_EQ(std::string(root.dump()), std::string("k = ") + c.written + "\r\n") << c.value;
  }
}

TEST(XNodeDump, AwkwardValuesReadBackUnchanged) {
  const char* values[] = {
      "a;b", "a\nb\r\nc", "back\\slash\\\\n", "{", "}", "a = b", "/* not a comment */",
      "// nor this", "'", "\"", "'\"", "\"x\"; 'y'", "=x", "-3e2", "1.2.3", "\t tab", "x\x01y",
      "\xE4\xF6\xFC", "ends with blank ", ")", "a)b", "q' ;", "n = {",
  };
  for (const char* value : values) {
    XNode root;
    root["k"] = value;
    // With a child, k's value must end before a scope, while j's must end at its line break, so
    // both endings are tested.
    root["k.child"] = "c";  // the value is then followed by " {"
    root["j"] = value;
    const std::string text = root.dump();
    XNode copy;
    copy.parse(text.c_str());
    EXPECT_STREQ(copy["k"], value) << text;
    EXPECT_STREQ(copy["j"], value) << text;
    EXPECT_STREQ(copy["k.child"], "c") << text;
    // A brace or ';' of the value taken as syntax could add children here even when the value
    // itself compares equal.
    EXPECT_EQ(copy["k"].count(), 1) << text;
  }
}

// Starting with a quote and holding both kinds, each followed by a character that ends a
// quoted word, these values have no exact text form: they lose only those '"', and the
// nodes written after them still read back.
TEST(XNodeDump, ValueWithoutExactFormKeepsTheNodesAfterIt) {
  struct Case {
    const char* value;
    const char* readBack;
  };
  // In the second case the '"' before y stays, because y cannot end a quoted word, while the '"'
  // before " }" is dropped.
  const Case cases[] = {
      {"'}\"{;", "'}{;"},
      {"'x' }\"y\" }", "'x' }\"y }"},
      {"'a'=\"\"; \"", "'a'=; \""},
  };
  for (const Case& c : cases) {
    XNode root;
    root["k"] = c.value;
    root["k.child"] = "c";
    root["m"] = c.value;
    root["z.y"] = "2";
    const std::string text = root.dump();
    XNode copy;
    copy.parse(text.c_str());
    EXPECT_STREQ(copy["k"], c.readBack) << text;
    EXPECT_STREQ(copy["m"], c.readBack) << text;
    EXPECT_STREQ(copy["k.child"], "c") << text;
    EXPECT_STREQ(copy["z.y"], "2") << text;
    EXPECT_EQ(copy.count(), 3) << text;
  }
}

// A quoted name that starts a line, or one whose quotes are added in writing, opens its own scope.
// Inside a chain, a name with quotes of its own such as 'q.r' may stay.
TEST(XNodeDump, NamesThatChainOnlyWhereTheyReadBack) {
  XNode root;
  root["'x.y'.c"] = "1";
  root["a.C:x.d"] = "2";
  root["p.'q.r'.s"] = "3";
  const std::string text = root.dump();
  EXPECT_EQ(text,
            " = {\r\n 'x.y' = {\r\n  c = 1\r\n }\r\n a = {\r\n  \"C:x\" = {\r\n   d = 2\r\n  }\r\n }\r\n"
            " p.'q.r'.s = 3\r\n}\r\n");
  XNode copy;
  copy.parse(text.c_str());
  EXPECT_EQ(std::string(copy.dump()), text);
}

TEST(XNodeFile, SaveAndLoad) {
  const std::filesystem::path folder = testing::TempDir() + "xnode_file_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "tree.txt";
  XNode root;
  root["LANGUAGE.Save"] = "Sichern";
  // The literal is split because a hex escape takes in every hex digit after it, and the 'c' would
  // join \xFC.
  root["LANGUAGE.Undo"] = "R\xFC" "ckg\xE4ngig";
  ASSERT_TRUE(root["LANGUAGE"].save(file.c_str()));
  const std::string saved = ReadBytes(file);
  EXPECT_EQ(saved, "LANGUAGE = {\r\n Save = Sichern\r\n Undo = R\xFC" "ckg\xE4ngig\r\n}\r\n");

  XNode copy;
  ASSERT_TRUE(copy.load(file.c_str()));
  EXPECT_STREQ(copy["LANGUAGE.Undo"], "R\xFC" "ckg\xE4ngig");

  EXPECT_FALSE(copy.load((folder / "missing.txt").c_str()));
  EXPECT_FALSE(root.save((folder / "no" / "such" / "folder.txt").c_str()));
  root["LANGUAGE.Save"] = "changed";
  // The value was changed first, so a failed save that still touched tree.txt would show in the
  // comparison below.
  EXPECT_FALSE(root["LANGUAGE"].save(folder.c_str())) << "a folder cannot be replaced";
  EXPECT_EQ(ReadBytes(file), saved);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
      << "no temporary file is left behind";
  std::filesystem::remove_all(folder);
}
