// Code pages of locales and 8-bit texts shown through them.
#include "ui/text_codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(TextCodePage, LocalesGiveTheirAnsiCodePages) {
  struct Case {
    std::uint32_t lcid;
    int codePage;
  };
  // The last row pins the failing case: locale 0 gives code page 0, not a fallback such as 1252.
  const Case cases[] = {{0x0409, 1252}, {0x0807, 1252}, {0x0415, 1250}, {0x0419, 1251}, {0x0408, 1253},
                        {0x041F, 1254}, {0x0411, 932},  {0x041E, 874},  {0x0000, 0}};
  for (const Case& c : cases) EXPECT_EQ(LocaleAnsiCodePage(c.lcid), c.codePage) << std::hex << c.lcid;
  EXPECT_GT(SupportedLocales().size(), 30u);
}

TEST(TextCodePage, SystemLanguageComesFromTheLocaleVariables) {
  struct Case {
    const char* lcAll;
    const char* lang;
    std::uint32_t id;
  };
  // LC_ALL wins over LANG, and de_AT gives 0x0407, the same id as plain German. "C", an empty
  // value and the unknown xx_YY all end at 0x0409.
  const Case cases[] = {{"", "pl_PL.UTF-8", 0x0415}, {"", "C", 0x0409}, {"de_AT", "pl_PL", 0x0407},
                        {"", "ru", 0x0419},          {"", "", 0x0409},  {"", "xx_YY", 0x0409}};
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    // Unset so that a value from the caller's environment cannot decide the result.
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(GetSystemDefaultLangID(), c.id) << c.lcAll << "/" << c.lang;
  }
  unsetenv("LC_ALL");
  unsetenv("LANG");
}

TEST(TextCodePage, EightBitTextsConvertThroughTheChosenCodePage) {
  ASSERT_TRUE(SetACP(1250));
  EXPECT_EQ(GetACP(), 1250);
  EXPECT_EQ(WxFromAnsi("\xB9"), wxString(wchar_t(0x0105)));  // a with ogonek
  EXPECT_EQ(AnsiFromWx(wxString(wchar_t(0x0105))), "\xB9");
  ASSERT_TRUE(SetACP(1252));
  EXPECT_EQ(WxFromAnsi("\xB9"), wxString(wchar_t(0x00B9)));  // superscript one
  // A refused page must leave the earlier one in force, so 1252 is still read back.
  EXPECT_FALSE(SetACP(437));
  EXPECT_EQ(GetACP(), 1252);
}
