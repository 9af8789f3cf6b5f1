/*
 * Each hold enters itself in one list without a lock, and lookups walk it in order of
 * construction, so the first open hold that fits wins.
 */
#include "imaging/archive_hold.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "imaging/zip_directory.h"

namespace {

std::vector<ArchiveHold*>& Holds() {
  static std::vector<ArchiveHold*> holds;
  return holds;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// A hold whose archive did not open is listed too, so that Changed can open it later.
ArchiveHold::ArchiveHold(std::string archivePath) : path_(std::move(archivePath)) {
  Open();
  Holds().push_back(this);
}

ArchiveHold::~ArchiveHold() {
  auto& holds = Holds();
  holds.erase(std::remove(holds.begin(), holds.end(), this), holds.end());
}

void ArchiveHold::Open() {
  // Dropped first, so a failed reopening leaves the hold closed; callers that share the old
  // directory keep it alive.
  directory_.reset();
  struct stat st;
  if (stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  directory_ = ZipDirectory::Read(std::fopen(path_.c_str(), "rb"), /*owned=*/true);
}

std::shared_ptr<const ZipDirectory> ArchiveHold::Resolve(const std::string& path, std::string& archive,
                                                         std::string& member) {
  for (const ArchiveHold* hold : Holds()) {
    const std::string& held = hold->path_;
    if (!hold->directory_ || path.compare(0, held.size(), held) != 0) continue;
    // The prefix alone proves nothing: with "a.zip" held, "a.zip2" gets this far and is skipped
    // for want of a separator.
    if (path.size() == held.size()) {
      member.clear();
    } else if (IsSeparator(path[held.size()])) {
      member = path.substr(held.size() + 1);
    } else {
      continue;
    }
    archive = held;
    return hold->directory_;
  }
  return nullptr;
}

void ArchiveHold::Changed(const std::string& archivePath) {
  for (ArchiveHold* hold : Holds())
    if (hold->path_ == archivePath) hold->Open();
}
