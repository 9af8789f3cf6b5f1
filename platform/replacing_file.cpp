#include "platform/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr size_t kSuffixLength = 6;
// A temporary file left by a killed save is removed once it is this old: no save still
// running writes to it then.
constexpr time_t kStaleAfterSeconds = 24 * 60 * 60;

// A symbolic link is kept: the file it points to is the one replaced.
std::string ResolveTarget(const std::string& target) {
  struct stat st;
  if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char resolved[PATH_MAX];
  return realpath(target.c_str(), resolved) ? std::string(resolved) : target;
}

std::string FolderOrCurrent(const std::string& folder) { return folder.empty() ? "." : folder; }

// Makes the rename itself durable: the folder's entry is flushed too.
void SyncFolder(const std::string& folder) {
  const int fd = open(FolderOrCurrent(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string RandomSuffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(kSuffixLength, 'X');
  for (char& c : suffix) c = kLetters[pick(generator)];
  return suffix;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Removes temporary files of ours in `folder` that a killed save left: regular files of
// this user, a day old, named for the target or for a file that is still there.
void RemoveStaleTemporaries(const std::string& folder, const std::string& targetName) {
  DIR* dir = opendir(FolderOrCurrent(folder).c_str());
  if (!dir) return;
  const time_t now = std::time(nullptr);
  const uid_t user = geteuid();
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() < kSuffixLength + 3 || name[0] != '.') continue;
    const std::string owner = name.substr(1, name.size() - kSuffixLength - 2);
    if (!ReplacingFile::IsTemporaryNameFor(name, owner)) continue;
    if (owner != targetName && !Exists(folder + owner)) continue;
    struct stat st;
    const std::string path = folder + name;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user) continue;
    if (now - st.st_mtime < kStaleAfterSeconds) continue;
    unlink(path.c_str());
  }
  closedir(dir);
}

}  // namespace

bool ReplacingFile::IsTemporaryNameFor(const std::string& name, const std::string& targetName) {
  if (targetName.empty() || name.size() != targetName.size() + kSuffixLength + 2) return false;
  if (name[0] != '.' || name.compare(1, targetName.size(), targetName) != 0 ||
      name[targetName.size() + 1] != '.')
    return false;
  for (size_t i = name.size() - kSuffixLength; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

ReplacingFile::ReplacingFile(std::string target) : target_(ResolveTarget(std::move(target))) {
  const size_t slash = target_.rfind('/');
  folder_ = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  targetName_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Open() {
  Abandon();
  // The name the file takes before the rename must be a valid one: a target whose
  // temporary name would be too long fails here, before anything is written.
  if (targetName_.empty() || targetName_.size() + kSuffixLength + 2 > NAME_MAX) return false;
  RemoveStaleTemporaries(folder_, targetName_);
  return OpenUnnamed() || OpenNamed();
}

bool ReplacingFile::OpenUnnamed() {
  // The name is given later through /proc/self/fd; without it, use a named file.
  if (access("/proc/self/fd", X_OK) != 0) return false;
  const int fd = open(FolderOrCurrent(folder_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  stream_ = fdopen(fd, "w+b");
  if (!stream_) {
    close(fd);
    return false;
  }
  unnamed_ = true;
  return true;
}

bool ReplacingFile::OpenNamed() {
  std::string pattern = folder_ + "." + targetName_ + "." + std::string(kSuffixLength, 'X');
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temporary_ = name.data();
  stream_ = fdopen(fd, "w+b");
  if (!stream_) {
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

// Links the unnamed file into the folder under a fresh temporary name.
bool ReplacingFile::GiveName() {
  const std::string handle = "/proc/self/fd/" + std::to_string(fileno(stream_));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder_ + "." + targetName_ + "." + RandomSuffix();
    if (linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = name;
      unnamed_ = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool ReplacingFile::Commit() {
  if (!stream_) return false;
  bool ok = !std::ferror(stream_) && std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
  struct stat st;
  const mode_t mode = stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
  ok = ok && fchmod(fileno(stream_), mode) == 0;
  ok = ok && (!unnamed_ || GiveName());
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  unnamed_ = false;
  ok = ok && std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    if (!temporary_.empty()) unlink(temporary_.c_str());
  } else {
    SyncFolder(folder_);
  }
  temporary_.clear();
  return ok;
}

void ReplacingFile::Abandon() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  unnamed_ = false;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

bool ReplacingFile::WriteWhole(const std::string& target, const void* data, std::size_t n) {
  ReplacingFile file(target);
  return file.Open() && std::fwrite(data, 1, n, file.Stream()) == n && file.Commit();
}
