// Per-file data of the recent-file list: the texts a plug-in registers for a file (an
// image series' rotation and picture names), kept in the profile section "Recent File
// Data" under the file's name, only for files that are in the "Recent File List".
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kRecentFileDataSection = "Recent File Data";
inline constexpr const char* kRecentFileListSection = "Recent File List";
// Entries "File1" to "File9" of the recent-file list.
inline constexpr int kRecentFileCount = 9;

// Joins the items with ','. An item holding ',' or starting with '"' is written in
// double quotes with its quotes doubled, so it reads back whole; other items (the
// usual case) are written as they are.
std::string JoinRecentFileData(const std::vector<std::string>& items);
// The items of a joined text (the inverse of JoinRecentFileData); empty for "".
std::vector<std::string> SplitRecentFileData(const std::string& text);

// Stores `text` for `file`, then drops the data of every file that is no longer in the
// recent-file list, keeping the rest in the list's order. False when the profile could
// not be written.
bool StoreRecentFileData(const std::string& file, const std::string& text);
