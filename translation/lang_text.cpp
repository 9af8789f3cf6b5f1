/*
 * Turns texts into table keys and back, names languages and maps code-page letters to ASCII.
 * QuoteKey makes a segment for a language's table and MirrorKey one for the mirror; UnquoteKey and
 * MirrorSource lead back from them, and SourceKey combines these to find the source of a shown
 * text. The lookup tables are constants, so the functions share no changing state.
 */
#include "translation/lang_text.h"

#include <array>
#include <utility>

#include "translation/lang_system.h"
#include "xnode/xnode.h"

namespace {

// The numbers have gaps (23, 40 and 46 are absent), so a row must be found by its number and not
// by its position.
constexpr std::pair<std::uint32_t, const char*> kLanguageNames[] = {
    {0, "Neutral"},     {1, "Arabic"},     {2, "Bulgarian"},  {3, "Catalan "},   {4, "Chinese"},
    {5, "Czech"},       {6, "Danish"},     {7, "German"},     {8, "Greek"},      {9, "English "},
    {10, "Spanish "},   {11, "Finnish"},   {12, "French"},    {13, "Hebrew"},    {14, "Hungarian"},
    {15, "Icelandic"},  {16, "Italian "},  {17, "Japanese"},  {18, "Korean"},    {19, "Dutch"},
    {20, "Norwegian"},  {21, "Polish"},    {22, "Portuguese"}, {24, "Romanian"}, {25, "Russian"},
    {26, "Serbian"},    {27, "Slovak"},    {28, "Albanian"},  {29, "Swedish "},  {30, "Thai"},
    {31, "Turkish "},   {32, "Urdu"},      {33, "Indonesian"}, {34, "Ukrainian"}, {35, "Belarusian"},
    {36, "Slovenian"},  {37, "Estonian"},  {38, "Latvian"},   {39, "Lithuanian"}, {41, "Farsi"},
    {42, "Vietnamese"}, {43, "Armenian"},  {44, "Azeri"},     {45, "Basque"},    {47, "FYRO Macedonian"},
    {54, "Afrikaans"},  {55, "Georgian"},  {56, "Faeroese"},  {57, "Hindi"},     {62, "Malay"},
    {63, "Kazak"},      {64, "Kyrgyz"},    {65, "Swahili"},   {67, "Uzbek"},     {68, "Tatar"},
    {70, "Punjabi"},    {71, "Gujarati"},  {73, "Tamil"},     {74, "Telugu"},    {75, "Kannada"},
    {78, "Marathi"},    {79, "Sanskrit"},  {80, "Mongolian"}, {86, "Galician"},  {87, "Konkani"},
    {90, "Syriac"},     {101, "Divehi"},
};
// The build stops when a row is added or dropped without changing this count.
static_assert(std::size(kLanguageNames) == 67);

// The ASCII stand-in of each byte from 0x80 up.
constexpr std::array<char, 128> MakeTransliteration() {
  // Index 0 stands for byte 0x80. Bytes that no rule below names keep the '-'.
  std::array<char, 128> table{};
  for (char& c : table) c = '-';
  // Both ends of the range are included, and both must be at least 0x80 or the index would wrap.
  const auto set = [&table](unsigned from, unsigned to, char c) {
    for (unsigned b = from; b <= to; ++b) table[b - 0x80] = c;
  };
  const std::pair<const char*, char> lists[] = {
      {"\x82\x84", ','}, {"\x83", 'f'},         {"\x85", '.'},     {"\x86", '+'},     {"\x88", '^'},
      {"\x89", '%'},     {"\x8A", 'S'},         {"\x8B\xAB", '<'}, {"\x8E", 'Z'},     {"\x91\x92\xB4", '\''},
      {"\x93\x94\xA8", '"'}, {"\x98", '~'},     {"\x9A\x9C", 's'}, {"\x9B\xBB", '>'}, {"\x9E", 'z'},
      {"\x9F\xDD", 'Y'}, {"\xA0\xA1\xBF", ' '}, {"\xA2\xA9\xE7", 'c'}, {"\xA3", 'L'}, {"\xA6", '|'},
      {"\xAA\xB9", 'a'}, {"\xAE", 'r'},         {"\xB3", 'l'},     {"\xB7", '*'},     {"\xC7", 'C'},
      {"\xD0", 'D'},     {"\xD1", 'N'},         {"\xD7", 'X'},     {"\xD8", 'O'},     {"\xDE", 'p'},
      {"\xDF\xFE", 'b'}, {"\xF0", 'd'},         {"\xF1", 'n'},     {"\xF8", 'o'},     {"\xFD\xFF", 'y'},
  };
  for (const auto& [bytes, c] : lists) {
    // The cast matters where char is signed: 0x82 would otherwise be negative and give a wrong
    // index.
    for (const char* b = bytes; *b; ++b) table[static_cast<unsigned char>(*b) - 0x80] = c;
  }
  set(0xE0, 0xE6, 'a');
  set(0xC0, 0xC6, 'A');
  set(0xC8, 0xCB, 'E');
  set(0xCC, 0xCF, 'I');
  set(0xD2, 0xD6, 'O');
  set(0xD9, 0xDC, 'U');
  set(0xE8, 0xEB, 'e');
  set(0xEC, 0xEF, 'i');
  set(0xF2, 0xF6, 'o');
  set(0xF9, 0xFC, 'u');
  return table;
}
constexpr std::array<char, 128> kTransliteration = MakeTransliteration();

// '%' must be escaped too, or a literal "%41" in a source text would be decoded to "A". Bytes from
// 0x80 up stay as they are.
bool EscapedInMirror(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '%' || c == '.' || c == ':' || c == '"' ||
         c == '\'';
}

// Accepts just the upper-case digits that MirrorKey writes; -1 marks the rest, including 'a' to
// 'f'.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string LanguageName(std::uint32_t id) {
  for (const auto& [number, name] : kLanguageNames) {
    // The mask drops the sublanguage and sort bits: 0x0409 becomes 9, "English ".
    if (number == (id & 0x3FF)) return name;
  }
  return "Unknown";
}

std::string Transliterate(const std::string& text, const std::string& language) {
  // The name must match exactly; other languages use the table alone.
  const bool polish = language == "Polish";
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) continue;
    // For Polish these bytes are forms of z and c, where the table would give 'Y', a blank and
    // 'a'.
    if (polish && (byte == 0x9F || byte == 0xBF)) {
      c = 'z';
    } else if (polish && byte == 0xE6) {
      c = 'c';
    } else {
      c = kTransliteration[byte - 0x80];
    }
  }
  return out;
}

std::string TrimmedText(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsWhiteSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string QuoteKey(const std::string& text) {
  const std::string t = TrimmedText(text);
  if (t.empty() || t.find('.') == std::string::npos) return t;
  // Either kind of quote counts here, while UnquoteKey takes off double quotes only.
  if (t.size() >= 2 && t.front() == t.back() && (t.front() == '"' || t.front() == '\'')) return t;
  return '"' + t + '"';
}

std::string UnquoteKey(const std::string& text) {
  const std::string t = TrimmedText(text);
  // At least one character must lie between the quotes, so a bare pair of quotes is returned
  // unchanged.
  if (t.size() >= 3 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
  return t;
}

// Walks both paths from a local node and reads the resulting path back, so climbing follows the
// tree's rules, which plain concatenation would not do.
std::string JoinKey(const std::string& a, const std::string& b) {
  XNode scratch;
  XNode joined = scratch["x"][a.c_str()][b.c_str()];
  return joined.path(1, 0);
}

std::string SourceKey(XNode node, const std::string& text) {
  const std::string t = TrimmedText(text);
  if (t.empty()) return t;
  const int count = node.count();
  for (int i = 0; i < count; ++i) {
    XNode child = node[i];
    // The value is the translation and the name holds the source: with an entry "<Save>" of value
    // "Speichern", the text "Speichern" gives "Save". A text that is already a source normally
    // matches no value and comes back trimmed.
    if (t == static_cast<const char*>(child)) return MirrorSource(child.name(-1));
  }
  return t;
}

// "Open..." becomes "<Open%2E%2E%2E>". The text is not trimmed here, so the caller decides which
// blanks belong to the key.
std::string MirrorKey(const std::string& source) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string key = "<";
  for (char c : source) {
    const auto byte = static_cast<unsigned char>(c);
    if (EscapedInMirror(byte)) {
      key += '%';
      key += kHex[byte >> 4];
      key += kHex[byte & 0xF];
    } else {
      key += c;
    }
  }
  return key + '>';
}

std::string MirrorSource(const std::string& name) {
  if (name.size() < 2 || name.front() != '<' || name.back() != '>') return UnquoteKey(name);
  std::string source;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    // Both digits must lie before the closing '>'. In "<a%2E>" (size 6) the '%' is at 2 and 2 + 3
    // < 6, so "2E" is read and gives 46, a '.'. An incomplete or invalid escape is copied as plain
    // text.
    const int high = i + 3 < name.size() && name[i] == '%' ? HexDigit(name[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(name[i + 2]) : -1;
    if (low >= 0) {
      source += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      source += name[i];
    }
  }
  return source;
}

std::string WindowTextTrimmed(LangWindow window) {
  return window ? TrimmedText(LangWindows().GetWindowText(window)) : std::string();
}
