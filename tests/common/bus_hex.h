// Bus payloads in the hexadecimal form the test client logs them (lower case, two digits a
// byte, in bus order): build the expected log line of a message from its values, as in
//   "MAIN.FILE.WIDTH " + HexI32(320)
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

inline std::string HexBytes(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned byte = static_cast<const unsigned char*>(data)[i];
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

inline std::string HexI32(std::int32_t value) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i));
  return HexBytes(bytes, 4);
}

inline std::string HexF32(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return HexI32(static_cast<std::int32_t>(bits));
}

// A text as the bus carries it: its u8 length, then its characters.
inline std::string HexStr(const std::string& text) {
  const auto length = static_cast<unsigned char>(text.size());
  return HexBytes(&length, 1) + HexBytes(text.data(), text.size());
}
