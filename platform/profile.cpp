// The file holds "[Section]" headers and "key=value" lines; ';' starts a comment line.
// Values are the bytes after the first unescaped '=' up to the line break, kept exactly
// (no trimming, no escapes), so a value cannot hold a line break: writing one is refused.
// Keys may hold any character but a line break. In the file a backslash escapes the
// next character: a key writes '\\', '=', '[', ']' and ';' as "\\\\", "\\=", "\\[",
// "\\]" and "\\;", so a key such as "/home/a/[x]=y;z" reads back unchanged and can never
// look like a section header or a comment; a section name escapes '\\' and ']'.
#include "platform/profile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/ascii_case.h"
#include "platform/program_paths.h"
#include "platform/replacing_file.h"

namespace {

struct Entry {
  std::string key;
  std::string value;
};

struct Section {
  std::string name;
  std::vector<Entry> entries;
};

using Sections = std::vector<Section>;

struct Store {
  bool loaded = false;
  std::string path;  // the file the cached sections were read from
  Sections sections;
};

Store& TheStore() {
  static Store store;
  return store;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

Section* FindSection(Sections& sections, const std::string& name) {
  for (auto& section : sections)
    if (AsciiEqualNoCase(section.name, name)) return &section;
  return nullptr;
}

Entry* FindEntry(Section& section, const std::string& key) {
  for (auto& entry : section.entries)
    if (AsciiEqualNoCase(entry.key, key)) return &entry;
  return nullptr;
}

std::string Escape(const std::string& text, const char* special) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || std::char_traits<char>::find(special, std::char_traits<char>::length(special), c))
      out += '\\';
    out += c;
  }
  return out;
}

// Reads an escaped text up to the first unescaped `stop` (or the end). Returns the
// position of the stop character, or npos.
std::size_t Unescape(const std::string& line, std::size_t from, char stop, std::string& out) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      out += line[++i];
    } else if (line[i] == stop) {
      return i;
    } else {
      out += line[i];
    }
  }
  return std::string::npos;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string ProfileFolder() {
  if (const char* dir = std::getenv("VXQ_PROFILE_DIR"); dir && *dir) return dir;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return std::string(config) + "/CORVANE";
  return HomeFolder() + "/.config/CORVANE";
}

Sections Parse(std::istream& in) {
  Sections sections;
  Section* current = nullptr;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A carriage return ends a line as a line feed does, so no key or value read from a
  // file holds one (they could not be written back).
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::string name;
      Unescape(line, 1, ']', name);
      current = FindSection(sections, name);
      if (!current) current = &sections.emplace_back(Section{name, {}});
      continue;
    }
    std::string key;
    const std::size_t equals = Unescape(line, 0, '=', key);
    if (!current || equals == std::string::npos) continue;
    if (!FindEntry(*current, key)) current->entries.push_back({key, line.substr(equals + 1)});
  }
  return sections;
}

std::string Serialize(const Sections& sections) {
  std::string out;
  for (const auto& section : sections) {
    if (!out.empty()) out += '\n';
    out += '[' + Escape(section.name, "]") + "]\n";
    for (const auto& entry : section.entries) out += Escape(entry.key, "=[];") + '=' + entry.value + '\n';
  }
  return out;
}

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info{};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes the file beside itself and renames it over the old one, so a failed or
// interrupted save leaves the previous settings intact.
bool SaveAtomically(const std::string& path, const std::string& text) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!folder.empty() && !MakeFolders(folder)) return false;
  ReplacingFile file(path);
  if (!file.Open()) return false;
  if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size()) return false;
  return file.Commit();
}

// The cached store of the current profile file, read on first use and again whenever
// the file's location changes.
Store& LoadedStore() {
  Store& store = TheStore();
  const std::string path = ProfileFilePath();
  if (!store.loaded || store.path != path) {
    std::ifstream in(path, std::ios::binary);
    store.sections = in ? Parse(in) : Sections{};
    store.path = path;
    store.loaded = true;
  }
  return store;
}

// Applies a change to a copy and keeps it only when the file was written, so memory
// never holds settings the disk lacks.
template <typename Change>
bool Modify(Change change) {
  Store& store = LoadedStore();
  Sections updated = store.sections;
  if (!change(updated)) return true;  // nothing changed, nothing to write
  if (!SaveAtomically(store.path, Serialize(updated))) return false;
  store.sections = std::move(updated);
  return true;
}

}  // namespace

std::string ProfileFilePath() { return ProfileFolder() + '/' + ProgramBaseName() + ".ini"; }

void ProfileReload() { TheStore().loaded = false; }

std::string ProfileGetString(const std::string& section, const std::string& key, const std::string& fallback) {
  Section* found = FindSection(LoadedStore().sections, section);
  Entry* entry = found ? FindEntry(*found, key) : nullptr;
  return entry ? entry->value : fallback;
}

int ProfileGetInt(const std::string& section, const std::string& key, int fallback) {
  const std::string text = ProfileGetString(section, key);
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return (text.empty() || error != std::errc{} || stop != end) ? fallback : value;
}

bool ProfileWriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  return Modify([&](Sections& sections) {
    Section* target = FindSection(sections, section);
    if (!target) target = &sections.emplace_back(Section{section, {}});
    if (Entry* entry = FindEntry(*target, key)) {
      if (entry->value == value) return false;
      entry->value = value;
    } else {
      target->entries.push_back({key, value});
    }
    return true;
  });
}

bool ProfileWriteInt(const std::string& section, const std::string& key, int value) {
  return ProfileWriteString(section, key, std::to_string(value));
}

bool ProfileDeleteKey(const std::string& section, const std::string& key) {
  return Modify([&](Sections& sections) {
    Section* target = FindSection(sections, section);
    if (!target) return false;
    auto& entries = target->entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& entry) { return AsciiEqualNoCase(entry.key, key); });
    if (it == entries.end()) return false;
    entries.erase(it);
    return true;
  });
}

bool ProfileDeleteSection(const std::string& section) {
  return Modify([&](Sections& sections) {
    const auto it = std::find_if(sections.begin(), sections.end(),
                                 [&](const Section& s) { return AsciiEqualNoCase(s.name, section); });
    if (it == sections.end()) return false;
    sections.erase(it);
    return true;
  });
}

std::vector<std::string> ProfileSectionKeys(const std::string& section) {
  std::vector<std::string> keys;
  if (Section* found = FindSection(LoadedStore().sections, section))
    for (const auto& entry : found->entries) keys.push_back(entry.key);
  return keys;
}
