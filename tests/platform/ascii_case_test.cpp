/*
 * Pins case helpers that work on ASCII letters alone, first by folding single characters and whole
 * strings, then by comparing pairs.
 */
#include <gtest/gtest.h>

#include "platform/ascii_case.h"

// Only A-Z and a-z fold: the neighbours of the letter ranges and bytes above 0x7F stay.
TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(AsciiUpperCase("abz AZ@[`{09"), "ABZ AZ@[`{09");
  EXPECT_EQ(AsciiLower('@'), '@');
  EXPECT_EQ(AsciiLower('['), '[');
  EXPECT_EQ(AsciiLower('Q'), 'q');
  EXPECT_EQ(AsciiUpper('`'), '`');
  EXPECT_EQ(AsciiUpper('{'), '{');
  EXPECT_EQ(AsciiUpperCase("gr\xc3\xbc\xc3\x9f"), "GR\xc3\xbc\xc3\x9f");
  EXPECT_EQ(AsciiLowerCase("ABZ az@[`{09"), "abz az@[`{09");
  EXPECT_EQ(AsciiLowerCase("GR\xc3\x9c\xc3\x84"), "gr\xc3\x9c\xc3\x84");
}

TEST(AsciiCase, ComparesWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // '@' (0x40) and '`' (0x60) differ by the same 0x20 as 'A' and 'a', so a comparison that merely
  // ignored that bit would accept "a@" against "A`".
  const Case cases[] = {
      {"Main.XQL", "main.xql", true}, {"", "", true},           {"mjpg", "MJPG", true},
      {"abc", "abcd", false},          {"a@", "A`", false},       {"\xc3\xa4", "\xc3\x84", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiEqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}
