// Parses arbitrary argument vectors (the input split at NUL bytes) as the program's
// command line: no crash, the rotation stays within a turn, the texts stay bounded, and a
// second parse of the same vector gives the same result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line_info.h"

namespace {

CViewCommandLineInfo Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"VXQVorlex"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CViewCommandLineInfo info;
  ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
  return info;
}

bool Same(const CViewCommandLineInfo& a, const CViewCommandLineInfo& b) {
  return a.paste == b.paste && a.play == b.play && a.unreg == b.unreg && a.htm == b.htm && a.panel == b.panel &&
         a.rever == b.rever && a.rot == b.rot && a.group == b.group && a.width == b.width && a.height == b.height &&
         a.pendingOption == b.pendingOption && a.outputPath == b.outputPath && a.fileName == b.fileName &&
         a.plainCount == b.plainCount && a.overlong == b.overlong;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const CViewCommandLineInfo first = Parse(args);
  if (first.rot < 0 || first.rot > 359) std::abort();
  if (first.outputPath.size() > CViewCommandLineInfo::kMaxPathLength ||
      first.fileName.size() > CViewCommandLineInfo::kMaxPathLength ||
      first.pendingOption.size() > CViewCommandLineInfo::kMaxOptionLength) {
    std::abort();
  }
  if (!Same(first, Parse(args))) std::abort();
  return 0;
}
