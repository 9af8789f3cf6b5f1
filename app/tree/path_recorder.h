// The message monitor's record: every delivered message's path, component by component,
// in a PathTree under "ROOT", and the message's last payload in the path's payload holder
// (its child with the empty name). Each new path node gets an item of its own from the
// item maker; children are found through an index, so a path costs a few hash lookups
// however many siblings its components have. Streams post their messages in the same
// order frame after frame, so the path before and its next siblings are tried first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/view/path_tree.h"

class IVXQManager;

class PathRecorder {
 public:
  // Makes the item of a new path node: its text and the item of its parent node (0 for
  // a component directly under "ROOT"); the answer becomes the node's `data`.
  using ItemMaker = std::function<std::uintptr_t(const std::string& text, std::uintptr_t parentItem)>;
  // Deepest path recorded; the rest of a deeper path is left out.
  static constexpr int kMaxComponents = 128;

  explicit PathRecorder(ItemMaker makeItem) : makeItem_(std::move(makeItem)) {}
  ~PathRecorder() { Clear(); }
  PathRecorder(const PathRecorder&) = delete;
  PathRecorder& operator=(const PathRecorder&) = delete;

  // Records the message `bus` is delivering: its path (absolute components up to the
  // first empty one) and, when it has any, its payload. Returns 0.
  std::int32_t Record(IVXQManager& bus);
  // Destroys the tree; the next message starts a new one.
  void Clear();

  PathTree* pathRoot = nullptr;    // "ROOT", owned; null until the first message
  PathTree* pathCursor = nullptr;  // the node the message being recorded has reached

 private:
  struct ChildKey {
    const PathTree* parent;
    std::string_view name;  // views the child's own name
    bool operator==(const ChildKey& other) const { return parent == other.parent && name == other.name; }
  };
  struct ChildKeyHash {
    std::size_t operator()(const ChildKey& key) const {
      return std::hash<std::string_view>()(key.name) ^ (std::hash<const void*>()(key.parent) * 31);
    }
  };

  // The child of `parent` named `name`, made (with its item) when missing; `depth` is
  // the component's index in the path.
  PathTree* Child(PathTree* parent, std::string_view name, int depth);
  // Starts loading the memory of the cursor's next sibling.
  void PrefetchNextSibling() const;
  // The payload holder of the cursor, or null.
  PathTree* Holder() const;
  // Keeps `bytes` bytes of payload in the cursor's payload holder; null when out of memory.
  void* PayloadBuffer(std::int32_t bytes);

  // Cache lines fetched from a path node on: the node, its holder and its payload.
  static constexpr int kPrefetchLines = 8;

  ItemMaker makeItem_;
  std::unordered_map<ChildKey, PathTree*, ChildKeyHash> children_;
  // The node each component of the last path reached (null past its end).
  std::array<PathTree*, kMaxComponents> last_{};
};
