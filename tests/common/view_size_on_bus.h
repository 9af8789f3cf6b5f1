// The size of the program's view as its main window last announced it on the bus
// ("MAIN.SCREEN.SIZE", width then height), read from the test client's log.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "common/running_program.h"

// The i32 that starts at byte `firstByte` of a payload logged in hexadecimal.
inline std::int32_t LoggedI32(const std::string& hex, std::size_t firstByte) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<std::uint32_t>(std::stoul(hex.substr((firstByte + i) * 2, 2), nullptr, 16));
  }
  return static_cast<std::int32_t>(value);
}

// Waits up to `limit` for the first announcement; the last one's {width, height}, or
// {0, 0} when none came.
inline std::pair<int, int> ViewSizeOnBus(RunningProgram& program,
                                         std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const std::string path = "MAIN.SCREEN.SIZE ";
  if (!program.WaitForLog(path, limit)) return {0, 0};
  std::string hex;
  for (const std::string& line : program.Log()) {
    if (line.rfind(path, 0) == 0) hex = line.substr(path.size());
  }
  if (hex.size() < 16) return {0, 0};
  return {LoggedI32(hex, 0), LoggedI32(hex, 4)};
}
