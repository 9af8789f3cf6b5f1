/*
 * Keeps a bounded list of paths in memory, newest first, and copies it to and from numbered
 * profile entries. Changes reach the profile only through WriteList, and ReadList discards
 * whatever the list held before.
 */
#include "ui/recent_file_list.h"

#include <algorithm>
#include <utility>

#include "platform/profile.h"

CRecentFileList::CRecentFileList(std::string section, std::string entryFormat, int size)
    : section_(std::move(section)), entryFormat_(std::move(entryFormat)), size_(std::max(size, 0)) {}

void CRecentFileList::Add(const std::string& path) {
  // A size of 0, which a negative size also becomes, switches the list off.
  if (path.empty() || size_ == 0) return;
  files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
  files_.insert(files_.begin(), path);
  if (static_cast<int>(files_.size()) > size_) files_.resize(size_);
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < GetCount()) files_.erase(files_.begin() + index);
}

const std::string& CRecentFileList::operator[](int index) const {
  static const std::string empty;
  return index >= 0 && index < GetCount() ? files_[index] : empty;
}

std::string CRecentFileList::EntryName(int index) const {
  std::string name = entryFormat_;
  const std::size_t at = name.find("%d");
  const std::string number = std::to_string(index + 1);
  // Entry numbers start at 1: index 0 with "File%d" gives "File1", and a format without "%d" gets
  // the number at its end.
  if (at == std::string::npos) return name + number;
  return name.replace(at, 2, number);
}

void CRecentFileList::ReadList() {
  files_.clear();
  for (int i = 0; i < size_; ++i) {
    std::string path = ProfileGetString(section_, EntryName(i));
    // Empty slots and repeats are skipped, so later entries move up to close the gap.
    if (!path.empty() && std::find(files_.begin(), files_.end(), path) == files_.end()) {
      files_.push_back(std::move(path));
    }
  }
}

bool CRecentFileList::WriteList() const {
  bool written = ProfileDeleteSection(section_);
  for (int i = 0; i < GetCount(); ++i) {
    // The write stands before the && so that the remaining entries are still written after one
    // fails.
    written = ProfileWriteString(section_, EntryName(i), files_[i]) && written;
  }
  return written;
}
