// Parses arbitrary tree text into a fresh node, then writes it back and reads the text
// again. Inputs up to the run's largest (1 MiB) are read: the text of a tree grows with its
// nodes, so a deep one stays within memory and time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xnode/xnode.h"

namespace {
constexpr std::size_t kMaxInput = 1024 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  XNode root;
  root.parse(text.c_str());
  const std::string dump = root.dump();
  XNode copy;
  copy.parse(dump.c_str());
  return 0;
}
