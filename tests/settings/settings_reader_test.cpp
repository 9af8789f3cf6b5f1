// Line handling, key tests and value readers of the settings reader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "settings_test_support.h"

namespace {

class SettingsLines : public testing::Test {
 protected:
  void SetUp() override { RestoreDefaultSettings(); }
  void TearDown() override { RestoreDefaultSettings(); }
};

// `before` runs after the defaults are restored and sets a starting value where the default would
// hide the effect; `holds` is asked after the line was applied. Neither lambda captures anything,
// because the settings are globals.
struct LineCase {
  const char* text;
  std::function<void()> before;
  std::function<bool()> holds;
};

// Conversions depend on the target. Split width keeps the low byte, so 300 becomes 300 - 256 = 44.
// Integers are cut toward zero, so -2.9 gives -2; 1e30 stops at INT32_MAX and a NaN gives 0. Hex
// digits must be lower case: 0x1f is 31, 0x1F is not. A semicolon ahead of the '=' leaves no key
// line at all.
TEST_F(SettingsLines, KeyLinesSetTheirSettings) {
  const LineCase cases[] = {
      {"Fullscreen Mode = on", [] {}, [] { return fullscreenMode == 1; }},
      {"fullscreen mode = off", [] { fullscreenMode = 1; }, [] { return fullscreenMode == 0; }},
      // Only the key part is lower-cased: "On" is no value, the setting keeps its own.
      {"Fullscreen Mode = On", [] { fullscreenMode = 1; }, [] { return fullscreenMode == 1; }},
      {"my mouse sensitivity=2.5", [] {}, [] { return mouseSens == 2.5f; }},
      {"main bar = 0 ; hidden", [] {}, [] { return barMain == 0; }},
      {"main bar ; = 0", [] {}, [] { return barMain == 1; }},
      {"\tActivity\t=\t-1", [] {}, [] { return activity == -1; }},
      // Without a value scale unit goes back to 1.0, other settings keep theirs.
      {"scale unit =", [] { scaleUnit = 0.5f; }, [] { return scaleUnit == 1.0f; }},
      {"inertia =", [] { inertia = 7.0f; }, [] { return inertia == 7.0f; }},
      {"velo step = 0x1f", [] {}, [] { return veloStep == 31.0f; }},
      {"velo step = 0x1F", [] {}, [] { return veloStep == 1.0f; }},
      {"split width = 300", [] {}, [] { return splitWidth == 44; }},
      {"horizontal move = -2.9", [] {}, [] { return horMov == -2; }},
      {"activity = 1e30", [] {}, [] { return activity == INT32_MAX; }},
      {"activity = -nan", [] { activity = 5; }, [] { return activity == 0; }},
      // The first test that matches takes the line: "net" "mode" comes before
      // "auto" "play" "mode".
      {"auto play net mode = 3", [] {}, [] { return netMode == 3 && autoPlayMode == 1; }},
      {"help file = \"manual.hlp\"", [] {}, [] { return std::strcmp(helpFile, "manual.hlp") == 0; }},
      {"data file =", [] { std::strcpy(dataFile, "old.dat"); }, [] { return dataFile[0] == '\0'; }},
      // Lines without '=' and unknown keys change nothing.
      {"fullscreen mode 1", [] {}, [] { return fullscreenMode == 0; }},
      {"no such key = 1", [] {}, [] { return fullscreenMode == 0 && activity == 0; }},
  };
  for (const LineCase& c : cases) {
    // All cases share the same globals, so each one must start from the defaults.
    RestoreDefaultSettings();
    c.before();
    ApplySettingsText(std::string(c.text) + "\n");
    EXPECT_TRUE(c.holds()) << c.text;
  }
}

// "[ , ]" follows a foreign section and makes key lines count again, which is why main bar is
// applied. "[Display]" then hides them once more, so activity stays 0.
TEST_F(SettingsLines, SectionsDecideWhichLinesAreKeyLines) {
  ApplySettingsText(
      "[Other]\nfullscreen mode = on\n"
      "[ , ]\nmain bar = 0\n"
      "[Display]\nactivity = 3\n");
  EXPECT_EQ(fullscreenMode, 0) << "a foreign section hides its key lines";
  EXPECT_EQ(barMain, 0) << "a section with an empty name does not";
  EXPECT_EQ(activity, 0);
}

// Both long lines carry a valid key behind their padding. If the rest of a cut line were returned
// as the next line, fullscreen mode or activity would change.
TEST_F(SettingsLines, OverlongLinesAreCutAndTheirTailIsNoLine) {
  ApplySettingsText(std::string(250, 'x') + "; comment fullscreen mode = 1\n" +
                    std::string(300, 'y') + " activity = 7\n" + "main bar = 0\n");
  EXPECT_EQ(fullscreenMode, 0);
  EXPECT_EQ(activity, 0);
  EXPECT_EQ(barMain, 0) << "the line after a long one is read as usual";
}

TEST_F(SettingsLines, LongSectionNamesAreCut) {
  const std::string name(100, 's');
  const std::string text = "[" + name + "vxq]\nA = 1\n[" + name + "\n";
  CSettingsReader reader;
  // The stream reads straight from the string's buffer, so `text` must outlive the reader. Mode
  // "r" never writes, which makes the const_cast acceptable.
  reader.file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(reader.NextLine(), nullptr);
  EXPECT_EQ(std::string(reader.section), name.substr(0, 63));
  // The stored name keeps 63 characters. "vxq" comes after 100 letters and is cut off, so the
  // section does not count as one of messages.
  EXPECT_FALSE(reader.SectionContains("vxq"));
  // Steps over "A = 1" to reach the second section line.
  reader.NextLine();
  ASSERT_NE(reader.NextLine(), nullptr) << "a section line without ']'";
  EXPECT_EQ(std::string(reader.section), name.substr(0, 63));
  EXPECT_EQ(reader.NextLine(), nullptr);
}

TEST_F(SettingsLines, RawSectionsKeepCaseAndSemicolons) {
  const std::string text = "[VXQ a]\nData.X = 1; Y = 2\n[VXQ b] ; note\nMain.Z = 3\n[x]\nFoo = 1; c\n";
  CSettingsReader reader;
  reader.file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  const char* expected[][2] = {{"vxq a", ""},
                               {"vxq a", "Data.X = 1; Y = 2"},
                               {"vxq b", " "},
                               {"vxq b", "Main.Z = 3"},
                               {"x", ""},
                               {"x", "foo = 1"}};
  // Raw mode is the caller's task: it is set after the section is known and before the next line
  // is read. A new section line ends it, which is why "[VXQ b]" still loses its note and "Foo = 1;
  // c" comes out lower-cased and cut although nothing here switches raw mode off.
  for (const auto& [section, line] : expected) {
    ASSERT_NE(reader.NextLine(), nullptr);
    EXPECT_STREQ(reader.section, section);
    EXPECT_STREQ(reader.position, line) << section;
    if (reader.SectionContains("vxq")) reader.SetRaw(1);
  }
}

TEST_F(SettingsLines, ValueReadersTakeCommaSeparatedValues) {
  CSettingsReader reader;
  std::strcpy(reader.line, "k = 1.5, on, 0xff,, \"two\" , xy, , 2");
  // The line is filled in by hand without NextLine, so the position must be set before Match can
  // look at it.
  reader.position = reader.line;
  // A match moves the reader on to the values, and each read below takes the next one. The order
  // of the calls is therefore part of the test.
  ASSERT_TRUE(reader.Match("k"));
  EXPECT_FALSE(reader.Match("k")) << "a line matches once";
  EXPECT_EQ(reader.ReadNumber(0), 1.5f);
  EXPECT_EQ(reader.ReadNumber(0), 1.0f);
  EXPECT_EQ(reader.ReadNumber(0), 255.0f);
  char text[8];
  // The empty value between the two commas after 0xff is skipped, not returned as an empty text.
  EXPECT_STREQ(reader.ReadText(text, sizeof text), "two");
  EXPECT_STREQ(reader.ReadText(text, 2), "x") << "at most size - 1 characters";
  // The "y" that did not fit was dropped with its value, and the empty value after it is skipped,
  // so the next number is 2.
  EXPECT_EQ(reader.ReadNumber(9), 2.0f);
  EXPECT_EQ(reader.ReadNumber(9), 9.0f) << "the end of the line gives the default";
  EXPECT_EQ(reader.ReadText(text, sizeof text), nullptr);
  // At the end of the line the buffer is emptied as well, so no earlier text stays in it.
  EXPECT_STREQ(text, "");
}

}  // namespace
