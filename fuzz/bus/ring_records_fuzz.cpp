// Fuzzes delivery: the input is split into raw record bytes written straight into the
// ring (as a foreign or damaged writer would) and well-formed posts, then delivered to a
// stream that reads the payload with every typed get.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bus/vxq_manager.h"

namespace {

class ReadingStream : public BusStream {
 public:
  int onMessage() override {
    manager->path->get(0, MessagePath::kJoinedTail);
    manager->getByte();
    manager->getShort();
    manager->getString();
    manager->getFloat();
    // Keeps a little traffic going: a reply to every tenth message.
    if (++seen % 10 == 0) {
      manager->writePath("REPLY");
      manager->putInt(static_cast<std::uint32_t>(seen));
    }
    return 0;
  }
  int seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VXQManager bus(4096);
  bus.addStream("READ", new ReadingStream);
  bus.addStream("READ", new ReadingStream);
  // Chunks: a control byte, then up to 63 bytes. Control bit 7: raw record bytes appended
  // to the open record; otherwise a post whose path is the chunk's first byte count of text.
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t n = std::min<std::size_t>(control & 0x3F, size - at);
    const std::uint8_t* chunk = data + at;
    at += n;
    if (control & 0x80) {
      bus.write(chunk, static_cast<std::uint32_t>(n));
    } else if (n > 0) {
      const std::size_t pathLength = std::min<std::size_t>(chunk[0] % 16, n - 1);
      char path[16];
      std::memcpy(path, chunk + 1, pathLength);
      path[pathLength] = '\0';
      bus.writePath(path);
      bus.write(chunk + 1 + pathLength, static_cast<std::uint32_t>(n - 1 - pathLength));
    }
    if (control & 0x40) bus.handleMessage();
  }
  bus.handleMessage();
  bus.handleCycle();
  return 0;
}
