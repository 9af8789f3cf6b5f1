#include "base/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/app_identity.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/program_paths.h"

int g_traceLevel = 0;

namespace {

constexpr std::size_t kLineSize = 1024;
constexpr std::size_t kTitleMax = 255;
// The last bytes of a line buffer: a line that runs into them ends in "...\n".
constexpr char kCutEnd[] = "...\n";
constexpr std::size_t kTextRoom = kLineSize - sizeof kCutEnd;  // bytes before the cut mark

struct TraceState {
  bool profileConsulted = false;
  std::string path;   // empty until the first line of the run
  std::string title;  // the application title followed by ':'
  std::uint32_t timeBase = 0;
};

TraceState& State() {
  static TraceState state;
  return state;
}

// The level is read from the profile once, and only when nothing else has set it.
bool TracingOn() {
  TraceState& state = State();
  if (g_traceLevel == 0 && !state.profileConsulted) {
    state.profileConsulted = true;
    g_traceLevel = ProfileGetInt("Settings", "Trace", 0);
  }
  return g_traceLevel != 0;
}

// Keeps the time base of an existing file, so the times of several runs continue one
// clock; a new file starts with the current time.
bool StartRun(TraceState& state) {
  const std::string path = ProgramFolder() + "trace_" + ProgramBaseName() + ".txt";
  bool haveBase = false;
  if (std::FILE* existing = std::fopen(path.c_str(), "rb")) {
    unsigned base = 0;
    haveBase = std::fscanf(existing, "time %u", &base) == 1;
    std::fclose(existing);
    if (haveBase) state.timeBase = base;
  }
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return false;
  if (!haveBase) {
    state.timeBase = TimeMs();
    // A file that exists but lacks the time line keeps its content; only an empty one
    // gets the time line, as a new file does.
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0) std::fprintf(file, "time %d", static_cast<int>(state.timeBase));
  }
  state.title = ApplicationTitle().substr(0, kTitleMax);
  std::fprintf(file, "\nTrace \"%s\"\n\n", state.title.c_str());
  std::fclose(file);
  state.title += ':';
  state.path = path;
  return true;
}

// Display-less message boxes are echoed into the log. The hook is set while this module
// is loaded and withdrawn when it is unloaded (a plug-in's copy of this code).
void LogMessageBox(const std::string& line) { TraceMessage("%s", line.c_str()); }

struct MessageBoxLogRegistration {
  MessageBoxLogRegistration() { SetMessageBoxLogHook(&LogMessageBox); }
  ~MessageBoxLogRegistration() { ClearMessageBoxLogHook(&LogMessageBox); }
} g_messageBoxLogRegistration;

}  // namespace

int TraceMessage(const char* format, ...) {
  if (!TracingOn()) return 0;
  TraceState& state = State();
  if (state.path.empty() && !StartRun(state)) {
    g_traceLevel = 0;
    return 0;
  }
  std::FILE* file = std::fopen(state.path.c_str(), "ab");
  if (!file) {
    g_traceLevel = 0;
    return 0;
  }

  char line[kLineSize];
  const std::uint32_t t = TimeMs() - state.timeBase;
  int used = std::snprintf(line, kTextRoom + 1, "%03u.%03u:%s", t / 1000u, t % 1000u, state.title.c_str());
  if (used >= 0 && static_cast<std::size_t>(used) < kTextRoom) {
    va_list args;
    va_start(args, format);
    const int more = std::vsnprintf(line + used, kTextRoom + 1 - used, format, args);
    va_end(args);
    used = more < 0 ? used : used + more;
  }
  std::size_t length = std::strlen(line);
  if (used < 0 || static_cast<std::size_t>(used) >= kTextRoom) {
    std::memcpy(line + kTextRoom, kCutEnd, sizeof kCutEnd);
    length = kLineSize - 1;
  }
  const std::size_t written = std::fwrite(line, 1, length, file);
  std::fclose(file);
  return static_cast<int>(written);
}

void ResetTraceForTesting() {
  State() = TraceState{};
  g_traceLevel = 0;
}
