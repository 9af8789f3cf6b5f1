// Reads settings files: CSettingsReader walks one file line by line (sections, key tests by
// words, value readers); ReadSettingsFile applies a whole file to the process-wide settings.
#pragma once

#include <cstdint>
#include <cstdio>

class IVXQManager;

class CSettingsReader {
 public:
  static constexpr int kLineSize = 256;     // 255 characters and the NUL
  static constexpr int kSectionSize = 64;   // longer section names are cut to 63 characters
  static constexpr int kMaxTextSize = 32768;

  CSettingsReader() = default;
  ~CSettingsReader();
  CSettingsReader(const CSettingsReader&) = delete;
  CSettingsReader& operator=(const CSettingsReader&) = delete;

  // Opens `path` for reading, its extension replaced by `extension` when one is given
  // ("room.vxq" with "cfg" opens "room.cfg"); without one a path that has no extension
  // gets ".ini". Returns 1 when the file opened, else 0.
  int Open(const char* path, const char* extension);
  // The next line, prepared for the key tests; null at the end of the file (which is then
  // rewound). A line that opens a section ('[') sets `section`.
  char* NextLine();
  // Whether the current section's name contains `word`; with null, whether there is a
  // current section with a name.
  int SectionContains(const char* word) const;
  // In raw mode lines keep their case and their ';' characters.
  void SetRaw(int value) { raw = value; }
  // Whether every given word occurs in the key text (the line up to its first '='). Only
  // the first test that matches a line succeeds; it moves `position` to the value.
  int Match(const char* word1, const char* word2 = nullptr, const char* word3 = nullptr);
  // A decimal number (read in the C locale), "on"/"off" as 1/0, or "0x" and hexadecimal
  // digits; `fallback` when the line holds no further value.
  float ReadNumber(float fallback);
  // Lower-case hexadecimal digits; `fallback` when no printable character follows.
  std::int32_t ReadHex(std::int32_t fallback);
  // Without a buffer: the rest of the line. Else copies one text value of at most size - 1
  // characters into `buffer` and returns it, or empties it and returns null when there is
  // none.
  char* ReadText(char* buffer, int size);
  // Skips blanks, '=' and at most one ',' (the separators between values).
  void SkipSeparators();

  int matched = 0;
  char* position = nullptr;
  char line[kLineSize] = {};
  char section[kSectionSize] = {};
  int raw = 0;
  // The open stream; the reader closes it.
  std::FILE* file = nullptr;

 private:
  // Reads the rest of an overlong line so that its tail is not taken as a line of its own.
  void DiscardRestOfLine();
  void ReadSectionName();
};

// Whose settings file is read: the program's own file may post any bus message from its
// "vxq" sections; a scene's file is outside input and may post only scene messages
// (see IsSceneMessageAllowed in settings_reader.cpp).
enum class SettingsSource { kProgram, kScene };

// Reads the settings file `path` (extension replaced as CSettingsReader::Open does) into
// the process-wide settings, the client list and the view layouts, then posts the messages
// of its "vxq" sections through `bus` (when not null) as the caller's sender. Returns 0
// when the file does not open (nothing changes then), else 1.
int ReadSettingsFile(const char* path, const char* extension, SettingsSource source,
                     IVXQManager* bus);

// Applies every line of a reader whose `file` is open; ReadSettingsFile after Open.
void ApplySettingsFile(CSettingsReader& reader, SettingsSource source, IVXQManager* bus);
