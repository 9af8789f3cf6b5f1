/*
 * Turns argv into the fields of CViewCommandLineInfo, one argument at a time. ParseCommandLine
 * marks each argument as option or plain, and ParseParam offers it first to the option still
 * waiting for a value, then to TakeOption or TakePlain. pendingOption is the only link between an
 * option and its value, so arguments must arrive in their original order.
 */
#include "app/command_line_info.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/ascii_case.h"

namespace {

bool StartsWith(const std::string& text, const char* word) {
  return text.compare(0, std::char_traits<char>::length(word), word) == 0;
}

// Brings a number of degrees into 0..359.
int NormalizedDegrees(int degrees) {
  // The remainder can be negative: -90 stays -90 and becomes 270, while 725 gives 5.
  const int rest = degrees % 360;
  return rest < 0 ? rest + 360 : rest;
}

}  // namespace

int ReadInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capping at each digit keeps value * 10 within long long however long the text is. The cap is
    // INT_MAX + 1 so that a minus sign can still reach INT_MIN; without one, the clamp below gives
    // INT_MAX.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void CViewCommandLineInfo::ParseParam(const std::string& param, bool isFlag, bool /*isLast*/) {
  // A value is taken as written: "-rot -90" turns by -90 degrees.
  if (TakePendingValue(isFlag ? "-" + param : param)) return;
  // An option that took no value is dropped here, so an unknown one does not swallow the argument
  // after it.
  pendingOption.clear();
  if (isFlag) {
    TakeOption(AsciiLowerCase(param));
  } else {
    TakePlain(param);
  }
}

bool CViewCommandLineInfo::TakePendingValue(const std::string& param) {
  if (StartsWith(pendingOption, "o")) {
    outputPath = BoundedPath(param);
  } else if (StartsWith(pendingOption, "rot")) {
    rot = NormalizedDegrees(ReadInteger(param));
  } else if (StartsWith(pendingOption, "w")) {
    width = ReadInteger(param);
  } else if (StartsWith(pendingOption, "h")) {
    height = ReadInteger(param);
  } else if (StartsWith(pendingOption, "g")) {
    // A group size asks for an archive even without an output path.
    if (outputPath.empty()) outputPath = ".vxq";
    group = ReadInteger(param);
    if (group == 0) {
      // "-g" before the file: the default group, and the argument is the file.
      group = 120;
      // ParseParam then handles the argument itself: "-g -panel" sets group to 120 and still
      // switches panel on.
      return false;
    }
  } else {
    return false;
  }
  pendingOption.clear();
  return true;
}

void CViewCommandLineInfo::TakeOption(std::string name) {
  static constexpr struct {
    const char* word;
    int CViewCommandLineInfo::*field;
  } kSwitches[] = {
      {"paste", &CViewCommandLineInfo::paste}, {"play", &CViewCommandLineInfo::play},
      {"unreg", &CViewCommandLineInfo::unreg}, {"rever", &CViewCommandLineInfo::rever},
      {"htm", &CViewCommandLineInfo::htm},     {"panel", &CViewCommandLineInfo::panel},
  };
  // Switches are tried before a name is left pending, so "-htm" sets htm and is not taken for "h",
  // the height.
  for (const auto& entry : kSwitches) {
    if (StartsWith(name, entry.word)) {
      this->*entry.field = 1;
      return;
    }
  }
  if (name.size() > kMaxOptionLength) name.resize(kMaxOptionLength);
  pendingOption = std::move(name);
}

void CViewCommandLineInfo::TakePlain(const std::string& param) {
  ++plainCount;
  fileName = BoundedPath(param);
}

std::string CViewCommandLineInfo::BoundedPath(const std::string& param) {
  if (param.size() <= kMaxPathLength) return param;
  // The flag is not reset by later arguments, and the caller's path field becomes empty rather
  // than holding a shortened path.
  overlong = 1;
  return {};
}

void ParseCommandLine(CViewCommandLineInfo& info, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    const bool isFlag = arg.size() > 1 && arg[0] == '-';
    info.ParseParam(isFlag ? arg.substr(1) : arg, isFlag, i == argc - 1);
  }
}
