// The store is shared by every process of the program (the interactive program beside
// batch runs): reads come from a cached copy that is read again whenever the file on disk
// changed; every change takes the lock file beside the store, reads the file afresh,
// applies only its own change to those lines and renames the new text over the old file,
// so concurrent writers never undo each other's keys and readers never see a torn file.
#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/is_folder.h"
#include "platform/lock_file.h"
#include "platform/profile_document.h"
#include "platform/program_paths.h"
#include "platform/replacing_file.h"

namespace {

// What tells one version of the file from another.
struct FileVersion {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static FileVersion Of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  }
  bool operator==(const FileVersion& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileVersion VersionOnDisk(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? FileVersion::Of(st) : FileVersion{};
}

enum class ReadResult { kRead, kMissing, kFailed };

// Reads the whole store file; a missing file (or folder) is an empty store.
ReadResult ReadStoreFile(const std::string& path, std::string& text, FileVersion& version) {
  text.clear();
  version = {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st{};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (ssize_t n; ok && got < text.size(); got += static_cast<std::size_t>(n)) {
      n = read(fd, text.data() + got, text.size() - got);
      if (n == 0) break;
      ok = n > 0 || errno == EINTR;
      if (n < 0) n = 0;
    }
    text.resize(got);
    version = FileVersion::Of(st);
  }
  close(fd);
  return ok ? ReadResult::kRead : ReadResult::kFailed;
}

struct Store {
  bool loaded = false;
  std::string path;     // the file the cached document was read from
  FileVersion version;  // the version of that file the document reflects
  ProfileDocument document;
};

Store& TheStore() {
  static Store store;
  return store;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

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

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(folder);
}

// Writes the file beside itself and renames it over the old one, so a failed or
// interrupted save leaves the previous settings intact.
bool SaveAtomically(const std::string& path, const std::string& text) {
  ReplacingFile file(path);
  if (!file.Open()) return false;
  if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size()) return false;
  return file.Commit();
}

// The cached document of the current profile file, read again when the file's location
// or the file itself changed. A file that exists but cannot be read keeps what was read
// before.
const ProfileDocument& CurrentDocument() {
  Store& store = TheStore();
  const std::string path = ProfileFilePath();
  const bool moved = !store.loaded || store.path != path;
  if (moved || VersionOnDisk(path) != store.version) {
    std::string text;
    FileVersion version;
    const ReadResult result = ReadStoreFile(path, text, version);
    if (result != ReadResult::kFailed || moved) {
      store.document = ProfileDocument::Parse(text);
      store.version = version;
    }
    store.path = path;
    store.loaded = true;
  }
  return store.document;
}

// Applies one change to the file as it is now on disk, under the store's lock, and
// caches the result. A store that exists but cannot be read is never overwritten.
template <typename Change>
bool Modify(Change change) {
  const std::string path = ProfileFilePath();
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!folder.empty() && !MakeFolders(folder)) return false;
  const LockFile lock(path + ".lock");
  if (!lock.Held()) return false;
  std::string text;
  FileVersion version;
  if (ReadStoreFile(path, text, version) == ReadResult::kFailed) return false;
  ProfileDocument document = ProfileDocument::Parse(text);
  Store& store = TheStore();
  const bool changed = change(document);
  if (changed) {
    if (!SaveAtomically(path, document.Text())) return false;
    version = VersionOnDisk(path);
  }
  store.document = std::move(document);
  store.version = version;
  store.path = path;
  store.loaded = true;
  return true;
}

}  // namespace

std::string ProfileFilePath() { return ProfileFolder() + '/' + ProgramBaseName() + ".ini"; }

void ProfileReload() { TheStore().loaded = false; }

std::string ProfileGetString(const std::string& section, const std::string& key, const std::string& fallback) {
  return CurrentDocument().Value(section, key).value_or(fallback);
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
  return Modify([&](ProfileDocument& document) { return document.Set(section, key, value); });
}

bool ProfileWriteInt(const std::string& section, const std::string& key, int value) {
  return ProfileWriteString(section, key, std::to_string(value));
}

bool ProfileDeleteKey(const std::string& section, const std::string& key) {
  return Modify([&](ProfileDocument& document) { return document.EraseKey(section, key); });
}

bool ProfileDeleteSection(const std::string& section) {
  return Modify([&](ProfileDocument& document) { return document.EraseSection(section); });
}

std::vector<std::string> ProfileSectionKeys(const std::string& section) {
  return CurrentDocument().Keys(section);
}
