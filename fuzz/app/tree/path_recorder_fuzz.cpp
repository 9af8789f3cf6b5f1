// Message paths and payloads into the message monitor's path tree on a real bus. The
// input is a list of steps, each chosen by a byte: post a message (a path of up to 255
// raw bytes and a payload of up to 4095 bytes), deliver what was posted, or clear the
// tree. After the last step the tree must hold each path once: every path node with an
// item of its own under its parent's item, siblings with distinct names, at most one
// payload holder per node, holders with a payload and no children.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/tree/path_recorder.h"
#include "bus/vxq_manager.h"
#include "common/fuzz_input.h"

namespace {

class MonitorStream : public BusStream {
 public:
  explicit MonitorStream(PathRecorder& recorder) : recorder_(recorder) {}
  ~MonitorStream() noexcept override = default;
  int onMessage() override { return recorder_.Record(*manager); }

 private:
  PathRecorder& recorder_;
};

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Checks the subtree below `node`, whose item is `item` (0 for the root); `parents`
// holds each item's parent item by item number - 1.
void Check(const PathTree* node, std::uintptr_t item, const std::vector<std::uintptr_t>& parents) {
  std::set<std::string> names;
  for (const PathTree* child = node->firstChild; child; child = child->next) {
    Require(child->parent == node);
    Require(names.insert(child->name).second);
    if (child->name.empty()) {
      Require(child->size > 0 && child->data != 0 && child->firstChild == nullptr);
      continue;
    }
    Require(child->size == 0 && child->data >= 1 && child->data <= parents.size());
    Require(parents[child->data - 1] == item);
    Check(child, child->data, parents);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uintptr_t> parents;  // item k + 1 hangs below parents[k]
  PathRecorder recorder([&parents](const std::string&, std::uintptr_t parentItem) {
    parents.push_back(parentItem);
    return static_cast<std::uintptr_t>(parents.size());
  });
  VXQManager bus(64 * 1024);
  bus.addStream("TREE", new MonitorStream(recorder));

  FuzzInput in(data, size);
  while (!in.Empty()) {
    switch (in.Byte() % 4) {
      case 0:
      case 1: {
        char path[256] = {};
        in.Bytes(path, in.Byte());
        std::vector<std::uint8_t> payload(in.Take<std::uint16_t>() % 4096);
        in.Bytes(payload.data(), payload.size());
        if (bus.writePath(path) == 0 && !payload.empty()) {
          bus.write(payload.data(), static_cast<std::uint32_t>(payload.size()));
        }
        break;
      }
      case 2:
        bus.handleMessage();
        break;
      default:
        bus.handleMessage();
        recorder.Clear();
        parents.clear();
        break;
    }
  }
  while (bus.handleMessage() != BUS_E_EMPTY) {
  }
  if (recorder.pathRoot) Check(recorder.pathRoot, 0, parents);
  return 0;
}
