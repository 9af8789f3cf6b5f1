// Reading tree text: values, numbers, quoting, escapes, comments, scopes and colons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xnode/xnode.h"

namespace {

// The path goes through the ordinary lookup, so it follows the same rules for dots, quotes and
// partial names. A path the parser did not make is created empty by that lookup and fails against
// a non-empty value.
struct Expect {
  const char* path;
  const char* value;
};

struct ParseCase {
  // Used only in the failure message.
  const char* what;
  const char* text;
  std::vector<Expect> values;
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

}  // namespace

// Each case parses into a fresh tree. Only the listed paths are compared, so extra nodes would go
// unnoticed here.
TEST_P(ParseTable, SetsTheValues) {
  const ParseCase& c = GetParam();
  XNode root;
  root.parse(c.text);
  for (const Expect& e : c.values) {
    EXPECT_STREQ(root[e.path], e.value) << c.what << ": " << e.path;
  }
}

// Numbers are stored in a plain form: 2.50 becomes 2.5, -3e2 becomes -300, and 0.1234567 is cut,
// not rounded, to 0.123456. Only \n and a doubled backslash are escapes, so the \x in c:\dir\x
// stays. A quote closes a value only before something that can end it: in "say "hi" now" the inner
// ones are followed by text and are kept. A colon at index 2, as in ab:cd, separates names, while
// at index 1, as in C:x, it is part of the name.
INSTANTIATE_TEST_SUITE_P(
    XNodeParse, ParseTable,
    testing::Values(
        ParseCase{"numbers", "a = 1\nb = 2.50\nc = -3e2\nd = +7\n",
                  {{"a", "1"}, {"b", "2.5"}, {"c", "-300"}, {"d", "7"}}},
        ParseCase{"fraction digits past six are passed over", "f = 0.1234567\n", {{"f", "0.123456"}}},
        ParseCase{"a dot without fraction digits", "r = 5.\n", {{"r", "5"}}},
        ParseCase{"two dots make a word", "v = 1.2.3\n", {{"v", "1.2.3"}}},
        ParseCase{"a number followed by text is a word", "w = 12ab\nx = 3 4\n",
                  {{"w", "12ab"}, {"x", "3 4"}}},
        ParseCase{"quotes removed, ';' kept inside", "a = 'x; y'\n", {{"a", "x; y"}}},
        ParseCase{"a quote not followed by an end belongs to the text",
                  "q = \"say \"hi\" now\"\n", {{"q", "say \"hi\" now"}}},
        ParseCase{"unterminated quote ends with its line", "a = 'open\nb = 2\n",
                  {{"a", "open"}, {"b", "2"}}},
        ParseCase{"unterminated quote at the end keeps everything", "a = 'x = {;", {{"a", "x = {;"}}},
        ParseCase{"line break after '=' continues the statement", "a =\n5\n", {{"a", "5"}}},
        ParseCase{"escapes", "a = line\\none\nb = c:\\\\dir\\x\n",
                  {{"a", "line\none"}, {"b", "c:\\dir\\x"}}},
        ParseCase{"line comment", "// note\nk = v\n", {{"k", "v"}}},
        ParseCase{"block comment on the line", "/* note */ k = v\n", {{"k", "v"}}},
        ParseCase{"doc comment and comment ending a word", "/** a */ b **/ k = v// tail\nm = n\n",
                  {{"k", "v"}, {"m", "n"}}},
        ParseCase{"inner spaces kept, trailing dropped", "Save As = Sichern unter...   \n",
                  {{"Save As", "Sichern unter..."}}},
        ParseCase{"scopes", "t { u = 1 } w = 2\n", {{"t.u", "1"}, {"w", "2"}}},
        ParseCase{"nested scopes and dotted names", "a { b.c { d = 1 } e = 2 }\nx.y.z = 3\n",
                  {{"a.b.c.d", "1"}, {"a.e", "2"}, {"x.y.z", "3"}}},
        ParseCase{"':' assigns below the target from inside a scope", "s { :top = v }\n",
                  {{"top", "v"}}},
        ParseCase{"a colon after the second character splits the name", "ab:cd = 1\n",
                  {{"ab.cd", "1"}}},
        ParseCase{"a colon as second character stays", "C:x = 1\n", {{"C:x", "1"}}},
        ParseCase{"quoted name with a dot keeps its quotes", "'a.b' = 1\n", {{"'a.b'", "1"}}},
        ParseCase{"quoted name without a dot loses them", "\"ab:cd\" = 1\n", {{"ab:cd", "1"}}},
        ParseCase{"unmatched '}' is ignored", "} a = 1 }}\nb = 2\n", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"repeated '=' and separators", "a == 1;;; b = 2\n\n\nc = 3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}}));

// The brace makes t a name although no '=' follows, so the opening word does not become the root's
// value.
TEST(XNodeParse, FirstStatementMayOpenAScope) {
  XNode root;
  root.parse("t { u = 1 } w = 2");
  EXPECT_STREQ(root, "");
  EXPECT_STREQ(root["t.u"], "1");
  EXPECT_STREQ(root["w"], "2");
}

// Text before the first statement counts as a value because its line ends without '=' or '{'. A
// number in that place clears the old value instead of storing 42.
TEST(XNodeParse, LeadingTextIsTheTargetsValue) {
  XNode root;
  root.parse("hello world\nk = v\n");
  EXPECT_STREQ(root, "hello world");
  EXPECT_STREQ(root["k"], "v");
  XNode numbered;
  numbered = "old";
  numbered.parse("42\n");
  EXPECT_STREQ(numbered, "") << "a leading number sets an empty value";
}

// Parsing adds or overwrites what the text names and leaves other children alone. Null and empty
// text are accepted and change no children.
TEST(XNodeParse, MergesIntoWhatIsThere) {
  XNode root;
  root["keep"] = "1";
  root["change"] = "old";
  root.parse("change = new");
  EXPECT_STREQ(root["keep"], "1");
  EXPECT_STREQ(root["change"], "new");
  root.parse(nullptr);
  root.parse("");
  EXPECT_EQ(root.count(), 2);
}

// The '{' after '=' opens the scope of n itself. Reading it as the start of another node would put
// a below n.n, which the count would reveal.
TEST(XNodeParse, DumpsScopeFormCreatesNoHiddenChild) {
  XNode root;
  root.parse("n = {\r\n a = 1\r\n}\r\n");
  EXPECT_STREQ(root["n.a"], "1");
  EXPECT_EQ(root["n"].count(), 1) << "no empty child n.n";
  EXPECT_EQ(root.count(), 1);
}

// Parsing, dumping and freeing all meet 100,000 levels here, so one call per level in any of them
// could exhaust the stack. The names leaf and after hold no 'n', or the existing child n would
// answer for them.
TEST(XNodeParse, DeepNestingNeedsNoStack) {
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "n{";
  text += "leaf = 1";
  for (int i = 0; i < kDepth; ++i) text += "}";
  text += "after = 2\n";
  XNode root;
  root.parse(text.c_str());
  // Found at the top only if every '}' closed exactly one scope.
  EXPECT_STREQ(root["after"], "2");
  const std::string dump = root.dump();
  EXPECT_NE(dump.find("leaf = 1\r\n"), std::string::npos);
  XNode copy;
  copy.parse(dump.c_str());
  // Compared with == inside EXPECT_TRUE, so that a failure does not print both huge texts.
  EXPECT_TRUE(copy.dump() == dump) << "the deep tree reads back from its dump";
}
