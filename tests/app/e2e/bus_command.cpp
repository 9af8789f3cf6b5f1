/*
 * Turns one line of text into a path and payload bytes. ParseBusCommand reads a type word, then
 * hands the value to the helper for that type, which checks it and appends its bytes to the one
 * shared payload. A helper may already have appended bytes when it fails, as raw does for 00zz, so
 * the whole command is dropped at the first failure.
 */
#include "bus_command.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool AppendInt(std::vector<std::uint8_t>& out, const std::string& word) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(word.c_str(), &end, 0);
  // The range joins signed and unsigned 32-bit values, so 4294967295 and -1 both give ff ff ff ff.
  // strtoll never clears errno, hence the reset above.
  if (word.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > UINT32_MAX) return false;
  Append32(out, static_cast<std::uint32_t>(value));
  return true;
}

bool AppendFloat(std::vector<std::uint8_t>& out, const std::string& word) {
  char* end = nullptr;
  const float value = std::strtof(word.c_str(), &end);
  if (word.empty() || *end != '\0') return false;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Append32(out, bits);
  return true;
}

bool AppendHex(std::vector<std::uint8_t>& out, const std::string& word) {
  if (word.empty() || word.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < word.size(); i += 2) {
    // Both digits are checked first because stoi would take +1 as a number and throw on zz.
    if (!std::isxdigit(static_cast<unsigned char>(word[i])) || !std::isxdigit(static_cast<unsigned char>(word[i + 1])))
      return false;
    out.push_back(static_cast<std::uint8_t>(std::stoi(word.substr(i, 2), nullptr, 16)));
  }
  return true;
}

bool AppendText(std::vector<std::uint8_t>& out, std::istringstream& in) {
  std::string rest;
  // Takes the rest of the line, so nothing can follow a str value. With nothing left, rest stays
  // empty and a single zero length byte is written.
  std::getline(in >> std::ws, rest);
  if (rest.size() > 255) return false;
  out.push_back(static_cast<std::uint8_t>(rest.size()));
  out.insert(out.end(), rest.begin(), rest.end());
  return true;
}

}  // namespace

std::optional<BusCommand> ParseBusCommand(const std::string& line) {
  std::istringstream in(line);
  BusCommand command;
  if (!(in >> command.path) || command.path.size() > 255) return std::nullopt;
  for (std::string type; in >> type;) {
    std::string word;
    bool ok = false;
    if (type == "str") {
      ok = AppendText(command.payload, in);
    } else if (type == "f32x3") {
      ok = true;
      for (int i = 0; i < 3 && ok; ++i) ok = (in >> word) && AppendFloat(command.payload, word);
    } else if (in >> word) {
      if (type == "i32") ok = AppendInt(command.payload, word);
      if (type == "f32") ok = AppendFloat(command.payload, word);
      if (type == "raw") ok = AppendHex(command.payload, word);
    }
    if (!ok) return std::nullopt;
  }
  return command;
}
