// Language names, key texts and transliteration.
#include <gtest/gtest.h>

#include "translation/lang_text.h"
#include "xnode/xnode.h"

TEST(LangTextTest, LanguageNamesComeFromThePrimaryLanguage) {
  // The primary language is the low ten bits of the id: 0x0C0A & 0x03FF is 0x0A, Spanish, whatever
  // the region. The trailing space in "English " and "Spanish " is part of the name, and
  // comparisons elsewhere depend on it.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0x0407, "German"}, {0x0409, "English "}, {0x0C0A, "Spanish "}, {0x0415, "Polish"},
      {0x0000, "Neutral"}, {0x0065, "Divehi"}, {0x0017, "Unknown"}, {0x03FF, "Unknown"},
      {0x042F, "FYRO Macedonian"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(LanguageName(id), name) << std::hex << id;
}

TEST(LangTextTest, TransliterationMapsEveryHighByteToOneAsciiCharacter) {
  EXPECT_EQ(Transliterate("\xC4\xE9\xFC", "German"), "Aeu");
  EXPECT_EQ(Transliterate("Men\xFC \x93x\x94 \x80", "French"), "Menu \"x\" -");
  // Polish keeps its letters apart: z for 0x9F and 0xBF, c for 0xE6.
  EXPECT_EQ(Transliterate("\x9F\xBF\xE6", "German"), "Y a");
  EXPECT_EQ(Transliterate("\x9F\xBF\xE6", "Polish"), "zzc");
  // The name must match exactly. With a trailing space the general table is used instead of the
  // Polish one.
  EXPECT_EQ(Transliterate("\x9F\xBF\xE6", "Polish "), "Y a");
  std::string all;
  // Starts at 1 to leave out the zero byte. Equal sizes then prove one character for each byte,
  // and the first 0x7F characters, bytes 1 to 127, must come through unchanged.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string ascii = Transliterate(all, "German");
  ASSERT_EQ(ascii.size(), all.size());
  for (unsigned char c : ascii) EXPECT_LT(c, 0x80);
  EXPECT_EQ(ascii.substr(0, 0x7F), all.substr(0, 0x7F));
}

TEST(LangTextTest, KeysAreQuotedOnlyWhenADotWouldSplitThem) {
  // The text is trimmed first. A pair of matching quotes, single or double, is left alone, but
  // 'a.b" does not match and is wrapped as a whole.
  const std::pair<const char*, const char*> quoted[] = {
      {"Open...", "\"Open...\""}, {"  Open  ", "Open"}, {"\"a.b\"", "\"a.b\""}, {"'a.b'", "'a.b'"},
      {"'a.b\"", "\"'a.b\"\""}, {" \t\r\n", ""}, {"Save As", "Save As"},
  };
  for (const auto& [text, key] : quoted) EXPECT_EQ(QuoteKey(text), key) << text;
  // Only double quotes are taken off. An empty pair stays as it is, since removing it would leave
  // no key.
  const std::pair<const char*, const char*> unquoted[] = {
      {" \"Open...\" ", "Open..."}, {"'a.b'", "'a.b'"}, {"\"\"", "\"\""}, {"\"x\"", "x"}, {"Save", "Save"},
  };
  for (const auto& [key, text] : unquoted) EXPECT_EQ(UnquoteKey(key), text) << key;
}

TEST(LangTextTest, KeysJoinAsTreePaths) {
  // A dot at the start of the second key steps up one level, so "a.b" and ".c" give "a.c".
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"LANGUAGE.German", "", "LANGUAGE.German"}, {"MENU", "&View", "MENU.&View"},
      {"", "k", "k"}, {".", "k", ""}, {"MENU", "\"Open...\"", "MENU.\"Open...\""},
      {"a.b", ".c", "a.c"},
  };
  for (const auto& [a, b, joined] : cases) EXPECT_EQ(JoinKey(a, b), joined) << a << " + " << b;
}

TEST(LangTextTest, MirrorNamesAreOneSegmentAndNeverHoldEachOther) {
  const char* sources[] = {"Save", "Save As...", "<Save>", "a:b", "'x.y'", "100%", "\"q\"\tT\x80\xFF", ""};
  XNode mirror;
  for (const char* source : sources) {
    EXPECT_EQ(MirrorSource(MirrorKey(source)), source);
    // All entries are made before the first lookup. If two keys met in one entry, the count would
    // be too small and the later text would replace the earlier one.
    mirror[MirrorKey(source).c_str()] = source;
  }
  // Each source finds its own entry, whatever was made before it.
  ASSERT_EQ(mirror.count(), static_cast<int>(std::size(sources)));
  for (const char* source : sources) EXPECT_STREQ(mirror[MirrorKey(source).c_str()], source);
  EXPECT_EQ(MirrorSource("\"Open...\""), "Open...");
}

TEST(LangTextTest, SourceKeyFindsTheSourceOfAShownTranslation) {
  XNode mirror;
  // The literal is split because the "ff" that follows would otherwise be read as more digits of
  // the hex escape.
  mirror[MirrorKey("Open...").c_str()] = "\xD6" "ffnen...";
  mirror[MirrorKey("Save").c_str()] = "Speichern";
  mirror["\"Close...\""] = "Schliessen";
  // The search goes by the entry's value and returns the source held in its name. The shown text
  // is trimmed first.
  EXPECT_EQ(SourceKey(mirror, " Speichern "), "Save");
  EXPECT_EQ(SourceKey(mirror, "\xD6" "ffnen..."), "Open...");
  EXPECT_EQ(SourceKey(mirror, "Schliessen"), "Close...");
  // No entry shows "Close", so the text itself is returned as its own source.
  EXPECT_EQ(SourceKey(mirror, "Close"), "Close");
  EXPECT_EQ(SourceKey(mirror, "  "), "");
  EXPECT_EQ(WindowTextTrimmed(nullptr), "");
}
