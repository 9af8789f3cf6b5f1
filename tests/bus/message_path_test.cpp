/*
 * Checks how a dotted path text edits a stack of components that lasts from one parse to the next.
 * A leading colon empties the stack, leading dots take components off its top, and the rest of the
 * text is pushed onto what remains, with base marking where the pushed part begins. The lookups
 * then read that stack counted from base, from the bottom or from the top, or join its tail into
 * one text. The helpers parse a private copy of each text and list the stack as strings, so a test
 * can compare the whole state at once.
 */
#include "vxq/bus_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxq/bus_status.h"

namespace {

// Copies the components out, so the result stays valid when the path is parsed again. The check
// inside is an EXPECT because a gtest ASSERT can't be used in a function that returns a value.
std::vector<std::string> Stack(const MessagePath& path) {
  std::vector<std::string> out;
  for (int i = 0; i < path.depth; ++i) {
    out.emplace_back(path.components[i]);
    // A component's view has the length of its text.
    EXPECT_EQ(path.view(i, MessagePath::kAbsolute), out.back()) << "component " << i;
  }
  return out;
}

// Takes the text by value because parse gets a writable buffer. That buffer is gone when this
// returns, so the tests that read the path afterwards rely on it not pointing into the caller's
// text.
int Parse(MessagePath& path, std::string text) { return path.parse(text.data()); }

// The stack and base are compared for failing texts too, since a failed parse keeps the components
// it pushed before the error.
struct ParseCase {
  const char* text;
  int status;
  std::vector<std::string> stack;
  int base;
};

class PathParse : public testing::TestWithParam<ParseCase> {};

}  // namespace

// Every case starts from the context [X, Y].
TEST_P(PathParse, PushesAndPopsOnTheContext) {
  const ParseCase& c = GetParam();
  MessagePath path;
  ASSERT_EQ(Parse(path, "X.Y"), BUS_OK);
  EXPECT_EQ(Parse(path, c.text), c.status);
  EXPECT_EQ(Stack(path), c.stack);
  EXPECT_EQ(path.base, c.base);
}

// For example ".C" pops Y, leaves X and pushes C at index 1, so base is 1. "A..B" pushes A at
// index 2 and then fails on the empty component, and A stays. With 17 components the first 16 stay
// and the last is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathParse,
    testing::Values(ParseCase{":A.B", BUS_OK, {"A", "B"}, 0},
                    ParseCase{".C", BUS_OK, {"X", "C"}, 1},
                    ParseCase{"..", BUS_OK, {}, 0},
                    ParseCase{"...", BUS_OK, {}, 0},  // a dot at depth 0 pops nothing
                    ParseCase{"C", BUS_OK, {"X", "Y", "C"}, 2},
                    ParseCase{":", BUS_OK, {}, 0},
                    ParseCase{"", BUS_OK, {"X", "Y"}, 2},
                    ParseCase{".:A", BUS_OK, {"A"}, 0},
                    ParseCase{"A:B.c", BUS_OK, {"X", "Y", "A:B", "c"}, 2},  // an inner colon is text
                    ParseCase{"A..B", BUS_E_PATH, {"X", "Y", "A"}, 2},
                    ParseCase{"A.", BUS_E_PATH, {"X", "Y", "A"}, 2},
                    ParseCase{":1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17", BUS_E_NOROOM,
                              {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
                              0}));

// A path that repeats all or part of the one before reuses its components; the stack must
// come out as a context that saw only the last path's leading pops and components would.
TEST(MessagePath, RepeatedPrefixesGiveTheSameStack) {
  // Only the last text's status and stack are checked; the texts before it set up what may be
  // reused.
  struct Sequence {
    std::vector<std::string> texts;
    std::vector<std::string> stack;
  };
  const Sequence sequences[] = {
      {{":DATA.NODE.Box.POS", ":DATA.NODE.Box.POS"}, {"DATA", "NODE", "Box", "POS"}},
      {{":DATA.NODE.Box.POS", ":DATA.NODE.Ball.POS"}, {"DATA", "NODE", "Ball", "POS"}},
      {{":DATA.NODE.Box", ":DATA.NODE.Box.POS"}, {"DATA", "NODE", "Box", "POS"}},
      {{":DATA.NODE.Box.POS", ":DATA.NODE"}, {"DATA", "NODE"}},
      {{":DATA.NODE.Bo", ":DATA.NODE.Box"}, {"DATA", "NODE", "Box"}},
      // The same text from another base pushes its own components.
      {{":A.B", "A.B"}, {"A", "B", "A", "B"}},
      {{":A.B", "..A.B.C"}, {"A", "B", "C"}},
      // A failed parse leaves nothing to reuse.
      {{":A.B.C", ":A..C", ":A.B.C"}, {"A", "B", "C"}},
      {{":A.B.C", ":X.Y", ":A.B.C"}, {"A", "B", "C"}},
  };
  for (const Sequence& s : sequences) {
    // A new path for each sequence, so nothing can be reused from the sequence before.
    MessagePath path;
    // The status is ignored here because ":A..C" is meant to fail.
    for (std::size_t i = 0; i + 1 < s.texts.size(); ++i) Parse(path, s.texts[i]);
    EXPECT_EQ(Parse(path, s.texts.back()), BUS_OK) << s.texts.back();
    EXPECT_EQ(Stack(path), s.stack) << s.texts.back();
  }
}

TEST(MessagePath, GetAndResolveInEveryMode) {
  MessagePath path;
  ASSERT_EQ(Parse(path, ":DATA.NODE"), BUS_OK);
  ASSERT_EQ(Parse(path, "Box.POS"), BUS_OK);  // base 2

  // Relative indexes count from base: 0 is stack index 2, and -1 reaches back into the context at
  // index 1. Outside the stack the answer is an empty text.
  EXPECT_STREQ(path.get(0, MessagePath::kRelative), "Box");
  EXPECT_STREQ(path.get(1, MessagePath::kRelative), "POS");
  EXPECT_STREQ(path.get(2, MessagePath::kRelative), "");
  EXPECT_STREQ(path.get(-1, MessagePath::kRelative), "NODE");
  EXPECT_STREQ(path.get(0, MessagePath::kAbsolute), "DATA");
  EXPECT_STREQ(path.get(4, MessagePath::kAbsolute), "");
  // Counted from the top: index 3 of 4 components is stack index 4 - 1 - 3 = 0.
  EXPECT_STREQ(path.get(0, MessagePath::kFromEnd), "POS");
  EXPECT_STREQ(path.get(3, MessagePath::kFromEnd), "DATA");
  EXPECT_STREQ(path.get(4, MessagePath::kFromEnd), "");
  // Joins everything from the index to the top; a negative index starts at the bottom instead of
  // failing.
  EXPECT_STREQ(path.get(0, MessagePath::kJoinedTail), "DATA.NODE.Box.POS");
  EXPECT_STREQ(path.get(2, MessagePath::kJoinedTail), "Box.POS");
  EXPECT_STREQ(path.get(-3, MessagePath::kJoinedTail), "DATA.NODE.Box.POS");
  EXPECT_STREQ(path.get(4, MessagePath::kJoinedTail), "");

  // resolve follows the same rules as get but gives the stack index, with -1 where get gives an
  // empty text.
  EXPECT_EQ(path.resolve(0, MessagePath::kRelative), 2);
  EXPECT_EQ(path.resolve(2, MessagePath::kRelative), -1);
  EXPECT_EQ(path.resolve(3, MessagePath::kAbsolute), 3);
  EXPECT_EQ(path.resolve(-1, MessagePath::kAbsolute), -1);
  EXPECT_EQ(path.resolve(1, MessagePath::kFromEnd), 2);
  EXPECT_EQ(path.resolve(-5, MessagePath::kJoinedTail), 0);
  EXPECT_EQ(path.resolve(3, MessagePath::kJoinedTail), 3);
  EXPECT_EQ(path.resolve(4, MessagePath::kJoinedTail), -1);
}

TEST(MessagePath, PopRemovesSomeOrAll) {
  MessagePath path;
  ASSERT_EQ(Parse(path, "A.B.C.D"), BUS_OK);
  EXPECT_EQ(path.pop(1), 0);
  EXPECT_EQ(Stack(path), (std::vector<std::string>{"A", "B", "C"}));
  // A count of 0 clears the whole stack rather than leaving it as it is.
  path.pop(0);
  EXPECT_TRUE(Stack(path).empty());
  ASSERT_EQ(Parse(path, "A.B"), BUS_OK);
  // A count beyond the depth of 2 empties the stack and doesn't take the depth below 0.
  path.pop(5);
  EXPECT_EQ(path.depth, 0);
}

TEST(MessagePath, KeepsTheLongestComponentAndFullJoinedPath) {
  MessagePath path;
  std::string text;
  for (int i = 0; i < 16; ++i) text += (i ? "." : ":") + std::string(255, static_cast<char>('a' + i));
  // A path text on the bus is at most 255 characters, but a context grows by many paths.
  for (int i = 0; i < 16; ++i) {
    std::string one(255, static_cast<char>('a' + i));
    ASSERT_EQ(path.parse(one.data()), BUS_OK);
  }
  // 16 components of 255 characters and 15 dots make 4095 characters, so the joined text needs
  // 4096 bytes with its terminator. The leading colon in text is not part of the result.
  EXPECT_EQ(std::string(path.get(0, MessagePath::kJoinedTail)), text.substr(1));
  EXPECT_EQ(path.view(15, MessagePath::kAbsolute), std::string(255, 'p'));
}
