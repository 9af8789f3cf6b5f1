#include "platform/program_paths.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace {

std::string& OverridePath() {
  static std::string path;
  return path;
}

std::string ReadOwnExecutable() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ProgramPath() {
  if (!OverridePath().empty()) return OverridePath();
  static const std::string own = ReadOwnExecutable();
  return own;
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ProgramBaseName() {
  const std::string path = ProgramPath();
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A program carries no extension on Linux, but a stand-in such as "tool.bin" is named
  // without it, as the program's settings and trace files are.
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

void SetProgramPathForTesting(const std::string& path) { OverridePath() = path; }
