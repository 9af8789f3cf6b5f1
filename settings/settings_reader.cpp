/*
 * Reads a settings file through one line buffer and one position in it. NextLine fills and
 * prepares the line, Match tests its key and moves the position to the value, and each value
 * reader then consumes one value with the separators after it. Pointers into the line hold only
 * until the next NextLine.
 */
#include "settings/settings_reader.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ascii_case.h"

namespace {

// Tabs need no test, since NextLine turns them into spaces.
bool IsBlank(char c) { return c == ' '; }

// Numbers in settings files always use '.' as decimal point, whatever the user's locale.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// The 'o' admits "on" and "off" in lower case only, as text after '=' keeps its case.
bool IsNumberStart(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'o';
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

CSettingsReader::~CSettingsReader() {
  if (file) std::fclose(file);
}

int CSettingsReader::Open(const char* path, const char* extension) {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  std::string name = path ? path : "";
  // The extension's dot: the last '.' among the last four characters, and never one of a
  // folder name.
  const std::size_t searchFrom = name.size() > 4 ? name.size() - 4 : 0;
  std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("/\\");
  // "room.vxq" has its dot at index 4 and passes. "my.settings" counts as having no extension, and
  // in "d.x/a" the dot belongs to the folder.
  if (dot != std::string::npos && (dot < searchFrom || (slash != std::string::npos && dot < slash)))
    dot = std::string::npos;
  if (extension) {
    if (dot != std::string::npos) name.resize(dot);
    if (extension[0] != '.') name += '.';
    name += extension;
  } else if (dot == std::string::npos) {
    name += ".ini";
  }
  file = std::fopen(name.c_str(), "r");
  return file ? 1 : 0;
}

void CSettingsReader::DiscardRestOfLine() {
  int c;
  do c = std::fgetc(file);
  while (c != EOF && c != '\n');
}

char* CSettingsReader::NextLine() {
  if (!file || !std::fgets(line, kLineSize, file)) {
    matched = 0;
    position = nullptr;
    // Rewinding also clears the end-of-file state, so the next call starts again at the first
    // line.
    if (file) std::rewind(file);
    return nullptr;
  }
  matched = 0;
  position = line;
  std::size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line[--length] = '\0';
  } else if (!std::feof(file)) {
    // This also swallows a newline right after 255 characters, which would otherwise be read as an
    // empty line.
    DiscardRestOfLine();
  }
  // Files written on Windows end their lines in CR LF.
  if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';

  // A section line ends any raw section before it: its own name and comment are read as
  // in any other section line.
  if (line[0] == '[') raw = 0;
  bool lowering = !raw;
  for (char* c = line; *c; ++c) {
    if (!raw && *c == ';') {
      *c = '\0';
      break;
    }
    if (*c == '\t') *c = ' ';
    if (lowering) {
      *c = AsciiLower(*c);
      // Values keep their case: "Data File = Room" becomes "data file = Room".
      if (*c == '=') lowering = false;
    }
  }
  if (line[0] == '[') ReadSectionName();
  return line;
}

void CSettingsReader::ReadSectionName() {
  raw = 0;
  char* c = line + 1;
  bool comma = false;
  while (IsBlank(*c) || *c == '=' || (*c == ',' && !comma)) {
    if (*c == ',') comma = true;
    ++c;
  }
  int length = 0;
  while (*c && *c != ']') {
    // An overlong name is still read up to its ']', so the position ends up behind the bracket.
    if (length < kSectionSize - 1) section[length++] = *c;
    ++c;
  }
  section[length] = '\0';
  position = *c == ']' ? c + 1 : c;
}

int CSettingsReader::SectionContains(const char* word) const {
  // Before the first section line the name is empty, so this gives 0 there.
  if (!word) return section[0] != '\0';
  return std::strstr(section, word) != nullptr;
}

// The words are searched independently, so their order in the key doesn't matter. A failed test
// leaves the line open to the next one.
int CSettingsReader::Match(const char* word1, const char* word2, const char* word3) {
  if (matched) return 0;
  const char* equals = std::strchr(line, '=');
  const std::string_view key(line, equals ? static_cast<std::size_t>(equals - line) : std::strlen(line));
  for (const char* word : {word1, word2, word3}) {
    if (word && key.find(word) == std::string_view::npos) return 0;
  }
  matched = 1;
  // Without '=' the position lands on the NUL, and number reads return their fallback.
  position = equals ? const_cast<char*>(equals) + 1 : line + key.size();
  SkipSeparators();
  return 1;
}

void CSettingsReader::SkipSeparators() {
  if (!position) return;
  bool comma = false;
  while (IsBlank(*position) || *position == '=' || (*position == ',' && !comma)) {
    if (*position == ',') comma = true;
    ++position;
  }
}

// Skips ahead to the first character that can start a number, so "12, on" gives 12 and then 1.
float CSettingsReader::ReadNumber(float fallback) {
  if (!position) return fallback;
  while (*position && !IsNumberStart(*position)) ++position;
  if (!*position) return fallback;
  float value;
  if (*position == 'o') {
    // A word starting with 'o' but not "on" reads as 0.
    value = position[1] == 'n' ? 1.0f : 0.0f;
    ++position;
    while (IsLowerLetter(*position)) ++position;
  } else if (position[0] == '0' && position[1] == 'x') {
    position += 2;
    // "0x1f" gives 31 and "0xffffffff" gives -1, because the digits pass through a signed 32-bit
    // value. ReadHex has already skipped the separators.
    return static_cast<float>(ReadHex(0));
  } else {
    value = static_cast<float>(strtod_l(position, nullptr, CLocale()));
    while (IsNumberChar(*position)) ++position;
  }
  SkipSeparators();
  return value;
}

std::int32_t CSettingsReader::ReadHex(std::int32_t fallback) {
  if (!position) return fallback;
  while (IsBlank(*position) || *position == '=') ++position;
  const unsigned char first = static_cast<unsigned char>(*position);
  // Printable text without hexadecimal digits gives 0, not the fallback.
  if (first <= ' ' || first >= 127) return fallback;
  std::uint32_t value = 0;
  for (;; ++position) {
    const char c = *position;
    if (c >= '0' && c <= '9') value = value * 16 + static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<std::uint32_t>(c - 'a' + 10);
    else break;
  }
  SkipSeparators();
  return static_cast<std::int32_t>(value);
}

char* CSettingsReader::ReadText(char* buffer, int size) {
  if (!position) {
    if (buffer && size > 0) buffer[0] = '\0';
    return nullptr;
  }
  while (IsBlank(*position) || *position == '"' || *position == ',' || *position == '=')
    ++position;
  if (!buffer) return position;
  // Sizes below 2 are raised, so the buffer needs at least two bytes.
  size = std::clamp(size, 2, kMaxTextSize);
  int length = 0;
  for (;; ++position) {
    const unsigned char c = static_cast<unsigned char>(*position);
    if (c == '\0' || c == '"' || c == ',' || c == '=') break;
    // A blank ends the text here even inside quotes: "My Room" gives My, while raw mode keeps both
    // words.
    if (!raw && c <= ' ') break;
    if (raw && (c < ' ' || c >= 128)) break;
    if (length == size - 1) break;
    buffer[length++] = static_cast<char>(c);
  }
  while (length > 0 && (buffer[length - 1] == ' ' || buffer[length - 1] == '"')) --length;
  buffer[length] = '\0';
  if (*position == '"') ++position;
  SkipSeparators();
  return length > 0 ? buffer : nullptr;
}
