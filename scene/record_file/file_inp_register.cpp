/*
 * Turns a list of texts into one comma-separated string and back, and stores such a string per
 * file in the profile. Storing also prunes: the data of the listed files is gathered, the whole
 * section is deleted, and what was gathered is written back.
 */
#include "scene/record_file/file_inp_register.h"

#include <utility>

#include "platform/profile.h"

std::string JoinRecentFileData(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    const std::string& item = items[i];
    if (item.find(',') == std::string::npos && (item.empty() || item.front() != '"')) {
      text += item;
      continue;
    }
    text += '"';
    for (char c : item) {
      // The item a"b,c becomes "a""b,c" in the joined text.
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

std::vector<std::string> SplitRecentFileData(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t at = 0;
  while (true) {
    std::string item;
    if (at < text.size() && text[at] == '"') {
      // A quoted item ends at a quote that is not doubled.
      for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
          item += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
          item += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
    }
    const std::size_t comma = text.find(',', at);
    // An unquoted item is taken whole here; after a closing quote this adds whatever stands before
    // the comma, which is nothing in joined text.
    item += text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    items.push_back(std::move(item));
    if (comma == std::string::npos) return items;
    // After a trailing comma, at equals text.size(), where substr is still valid: "a," gives "a"
    // and an empty item.
    at = comma + 1;
  }
}

bool StoreRecentFileData(const std::string& file, const std::string& text) {
  // Written before the gathering loop, so the new text is kept if the file is listed and goes with
  // the section if not.
  bool written = ProfileWriteString(kRecentFileDataSection, file, text);

  std::vector<std::pair<std::string, std::string>> kept;
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string entry = ProfileGetString(kRecentFileListSection, "File" + std::to_string(i));
    if (entry.empty()) continue;
    std::string data = ProfileGetString(kRecentFileDataSection, entry);
    if (!data.empty()) kept.emplace_back(entry, std::move(data));
  }
  // The profile call stands left of && so that an earlier failure does not skip it.
  written = ProfileDeleteSection(kRecentFileDataSection) && written;
  for (const auto& [entry, data] : kept) {
    written = ProfileWriteString(kRecentFileDataSection, entry, data) && written;
  }
  return written;
}
