// The real program on the benchmark's display against the render plug-in drawing the
// same scene offscreen: the program's trace lines (one "CViewWnd::DrawFrame" a frame at
// trace level 4), its CPU time, and the wall time of render_offscreen runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/file_bytes.h"
#include "common/running_program.h"

inline constexpr char kFrameTraceLine[] = "CViewWnd::DrawFrame";

// The program's trace file in its program folder.
inline std::string TraceFile(const RunningProgram& program) {
  return program.Folder().Bin() + "trace_VXQVorlex.txt";
}

// How many times `text` occurs in the file.
inline long CountInFile(const std::string& file, const std::string& text) {
  const std::string bytes = ReadBytes(file);
  long count = 0;
  for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + text.size())) ++count;
  return count;
}

// User and system CPU seconds of process `pid` so far (/proc/PID/stat), -1 when unknown.
inline double ProcessCpuSeconds(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return -1;
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* fields = read ? std::strrchr(line, ')') : nullptr;
  unsigned long user = 0, system = 0;
  // After the command's closing parenthesis: state, then fields 4 to 13, then utime, stime.
  if (!fields || std::sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
    return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Wall seconds of one render_offscreen run of `scene` drawing `frames` frames at the
// given size on a 32-bit desktop (with `play`, as the play button plays it); -1 when it
// fails.
inline double OffscreenSeconds(const std::string& scene, int width, int height, int frames, bool play,
                               const std::string& output) {
  const std::string command = std::string("'") + VXQ_RENDER_OFFSCREEN + "' -size " + std::to_string(width) + "x" +
                              std::to_string(height) + " -bits 32 -frames " + std::to_string(frames) +
                              (play ? " -play" : "") + " '" + scene + "' '" + output + "' >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return status == 0 ? elapsed.count() : -1;
}
