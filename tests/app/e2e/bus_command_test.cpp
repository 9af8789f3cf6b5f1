// The command lines of the test client: each type's bytes as the bus lays them out, and
// the lines it must refuse rather than post something else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus_command.h"
#include "common/bus_hex.h"

namespace {

TEST(BusCommand, ValuesBecomeThePayloadInBusOrder) {
  // The payload column is hexadecimal text. The rows include the edges: 4294967295 must give the
  // same bytes as -1, inner and trailing blanks of a text are kept, and 255 characters is the
  // longest text accepted.
  const struct {
    std::string line;
    const char* path;
    std::string payload;
  } cases[] = {
      {":MAIN.EXIT", ":MAIN.EXIT", ""},
      {"  :MAIN.EXIT   i32 0  i32 7 ", ":MAIN.EXIT", HexI32(0) + HexI32(7)},
      {"A i32 -2 i32 0x10 i32 4294967295", "A", HexI32(-2) + HexI32(16) + HexI32(-1)},
      {"A f32 1.5 f32x3 1 -2 0.25", "A", HexF32(1.5f) + HexF32(1) + HexF32(-2) + HexF32(0.25f)},
      {"A raw 00fFa0 i32 1", "A", "00ffa0" + HexI32(1)},
      {"A i32 3 str two  words\t", "A", HexI32(3) + HexStr("two  words\t")},
      {"A str", "A", HexStr("")},
      {"A str " + std::string(255, 'x'), "A", HexStr(std::string(255, 'x'))},
  };
  for (const auto& c : cases) {
    const std::optional<BusCommand> command = ParseBusCommand(c.line);
    ASSERT_TRUE(command) << c.line;
    EXPECT_EQ(command->path, c.path) << c.line;
    EXPECT_EQ(HexBytes(command->payload.data(), command->payload.size()), c.payload) << c.line;
  }
}

TEST(BusCommand, MalformedLinesAreRefused) {
  // Several lines sit one step past a limit: 4294967296 and -2147483649 just miss the 32-bit
  // range, and the last text and the last path have 256 bytes, one too many. The +1 line is
  // refused because both characters must be hexadecimal digits, though a number parser would
  // accept it.
  const std::vector<std::string> lines = {
      "", "   ", "A i32", "A i32 1x", "A i32 4294967296", "A i32 -2147483649", "A f32 one", "A f32x3 1 2",
      "A raw 0", "A raw 0g", "A raw +1", "A u8 1", "A str " + std::string(256, 'x'), std::string(256, 'P'),
  };
  for (const std::string& line : lines) {
    EXPECT_FALSE(ParseBusCommand(line)) << line;
  }
}

}  // namespace
