// A scripted bus message as the test client plug-in reads it, one line each:
//   PATH [TYPE VALUE]...
// with the types i32 (decimal or 0x hexadecimal), f32, f32x3 (three numbers), str (the
// rest of the line, at most 255 bytes) and raw (hexadecimal bytes). The payload is the
// values in order, laid out as the bus writes them: little-endian numbers, a text as its
// u8 length and its characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BusCommand {
  std::string path;
  std::vector<std::uint8_t> payload;
};

// The message of one line, or nothing when the line does not parse.
std::optional<BusCommand> ParseBusCommand(const std::string& line);
