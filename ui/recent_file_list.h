// The recent-file list: the newest file first, no file twice, kept in the profile as
// "File1".."FileN" of one section. The File menu shows it; an entry whose open fails
// is dropped by the caller (Remove).
#pragma once

#include <string>
#include <vector>


class CRecentFileList {
 public:
  CRecentFileList(std::string section, std::string entryFormat, int size);

  // Puts `path` first, removing an older entry of the same file and the oldest entry
  // when the list is full.
  void Add(const std::string& path);
  void Remove(int index);
  int GetSize() const { return size_; }
  int GetCount() const { return static_cast<int>(files_.size()); }
  // Empty for an index past the entries.
  const std::string& operator[](int index) const;

  // Reads and writes the profile section (writing replaces the whole section).
  void ReadList();
  bool WriteList() const;

 private:
  std::string EntryName(int index) const;

  std::string section_;
  std::string entryFormat_;
  int size_;
  std::vector<std::string> files_;
};
