#include "authoring/path_functions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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
  return ext.size() > 1 && std::strstr(kImageTypes, (ext + " ").c_str()) != nullptr;
}

std::string CurrentFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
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

std::string WorkFolderPath() {
  std::error_code error;
  std::string temp = std::filesystem::temp_directory_path(error).string();
  if (temp.empty()) temp = "/tmp";
  if (temp.back() != '/') temp += '/';
  return temp + ProgramBaseName() + "-" + std::to_string(getpid()) + "/";
}

// A real folder (not a link) owned by this user that no one else may enter.
bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string GetWorkFolder() {
  const std::string folder = WorkFolderPath();
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

void ClearWorkFolder() {
  const std::string folder = WorkFolderPath();
  if (!IsPrivateFolder(folder)) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_directory(error)) std::filesystem::remove(entry.path(), error);
  }
  rmdir(folder.c_str());
}
