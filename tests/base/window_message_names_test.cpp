/*
 * Checks the lookup from a window message number to its name, with the ends of several number
 * ranges among the known ones, and the hex text given for other numbers.
 */
#include <gtest/gtest.h>

#include "base/trace.h"

TEST(WindowMessageNames, KnownNumbersGiveTheirNames) {
  const std::vector<std::pair<std::uint32_t, std::string>> table = {
      {0x0000, "WM_NULL"},          {0x0201, "WM_LBUTTONDOWN"},  {0x0100, "WM_KEYDOWN"},
      {0x0108, "WM_KEYLAST"},       {0x0111, "WM_COMMAND"},      {0x0290, "WM_IME_KEYDOWN"},
      {0x0234, "WM_MDIREFRESHMENU"}, {0x02A3, "WM_MOUSELEAVE"},  {0x0318, "WM_PRINTCLIENT"},
      {0x0358, "WM_HANDHELDFIRST"}, {0x035F, "WM_HANDHELDLAST"}, {0x0360, "WM_AFXFIRST"},
      {0x037F, "WM_AFXLAST"},       {0x0380, "WM_PENWINFIRST"},  {0x038F, "WM_PENWINLAST"},
  };
  for (const auto& [message, name] : table) EXPECT_EQ(GetWindowMessageName(message), name) << message;
}

// Hex is padded to four digits but not cut to four: 9 gives 0x0009, while 0x12345 keeps all five.
TEST(WindowMessageNames, OtherNumbersAreFormattedInHex) {
  EXPECT_STREQ(GetWindowMessageName(0x0009), "0x0009");
  EXPECT_STREQ(GetWindowMessageName(0x0400), "0x0400");
  EXPECT_STREQ(GetWindowMessageName(0xC0DE), "0xC0DE");
  EXPECT_STREQ(GetWindowMessageName(0x12345), "0x12345");
}
