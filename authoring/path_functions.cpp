/*
 * Splits paths into their parts and manages a private folder in the temp directory, named for the
 * program and its process id. GetWorkFolder creates or reuses that folder, ClearWorkFolder empties
 * and removes it, and ClearAbandonedWorkFolders does the same for folders whose process has gone.
 * Creation and clearing both go through IsPrivateFolder, so a folder others could enter is neither
 * used nor emptied.
 */
#include "authoring/path_functions.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "authoring/plugin_state.h"
#include "platform/ascii_case.h"
#include "platform/path_names.h"
#include "platform/program_paths.h"

std::string PathBaseName(const std::string& path) { return std::string(SplitPathName(path).name); }

std::string PathExt(const std::string& path) { return std::string(SplitPathName(path).extension); }

std::string PathExtUpper(const std::string& path) { return AsciiUpperCase(PathExt(path)); }

std::string PathFolder(const std::string& path) { return std::string(SplitPathName(path).folder); }

bool IsImageType(const std::string& path) {
  const std::string ext = PathExtUpper(path);
  // The added blank makes the whole extension match, so ".JP" is not found inside ".JPG "; each
  // type in the list therefore needs a blank after it. A lone dot is refused.
  return ext.size() > 1 && std::strstr(kImageTypes, (ext + " ").c_str()) != nullptr;
}

std::string CurrentFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  // A failed lookup leaves the text empty and yields "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void AppendInfoLine(std::string& text, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  text += "   ";
  text += line;
  text += "  \n";
}

namespace {

// A work folder that no run uses any more is this old at least.
constexpr time_t kAbandonedAfterSeconds = 24 * 60 * 60;

std::string TempFolder() {
  std::error_code error;
  std::string temp = std::filesystem::temp_directory_path(error).string();
  if (temp.empty()) temp = "/tmp";
  if (temp.back() != '/') temp += '/';
  return temp;
}

std::string WorkFolderPath() { return TempFolder() + ProgramBaseName() + "-" + std::to_string(getpid()) + "/"; }

// A real folder (not a link) owned by this user that no one else may enter. The name is
// looked at without its closing '/', which would make lstat follow a link.
bool IsPrivateFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

void ClearFolder(const std::string& folder) {
  if (!IsPrivateFolder(folder)) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // Subfolders are left alone; rmdir then fails on the folder that is not empty, and it stays.
    if (!entry.is_directory(error)) std::filesystem::remove(entry.path(), error);
  }
  rmdir(folder.c_str());
}

// The process a work folder's name was made for; 0 when the name is no work folder's.
pid_t WorkFolderProcess(const std::string& name) {
  const std::string stem = ProgramBaseName() + "-";
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return 0;
  const std::string digits = name.substr(stem.size());
  // Nine digits at most keep the number within the range of stol and pid_t.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  const long process = std::stol(digits);
  // Converting back rejects leading zeros: "0123" gives 123, which is not the same text, so the
  // name is not one WorkFolderPath would make.
  return process > 0 && std::to_string(process) == digits ? static_cast<pid_t>(process) : 0;
}

}  // namespace

std::string GetWorkFolder() {
  const std::string folder = WorkFolderPath();
  // An existing folder is normal on a second call; whether it may be used is decided by the check
  // below.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

void ClearWorkFolder() { ClearFolder(WorkFolderPath()); }

void ClearAbandonedWorkFolders() {
  const std::string temp = TempFolder();
  const time_t now = std::time(nullptr);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
    const pid_t process = WorkFolderProcess(entry.path().filename().string());
    // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM for
    // another user's process, leaves the folder alone.
    if (process == 0 || process == getpid() || kill(process, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    const std::string folder = entry.path().string();
    // The age is checked as well as the process, so a recently changed folder stays.
    if (lstat(folder.c_str(), &info) != 0 || now - info.st_mtime < kAbandonedAfterSeconds) continue;
    ClearFolder(folder + "/");
  }
}
