#include "app/tree/path_recorder.h"

#include <cstdlib>

#include "vxq/bus_manager.h"

std::int32_t PathRecorder::Record(IVXQManager& bus) {
  const std::int32_t n = bus.getSize();
  if (!pathRoot) pathRoot = new PathTree("ROOT", 0, 0);
  pathCursor = pathRoot;
  for (int i = 0; i < kMaxComponents && bus.path; ++i) {
    const std::string_view component = bus.path->view(i, MessagePath::kAbsolute);
    if (component.empty()) break;
    pathCursor = Child(pathCursor, component, i);
  }
  if (n > 0) {
    if (void* buffer = PayloadBuffer(n)) bus.read(buffer, static_cast<std::uint32_t>(n));
  }
  PrefetchNextSibling();
  return 0;
}

// Streams post the fields of a record one after the other: the cursor's next sibling is
// likely the next message's path. Its payload holder and buffer were allocated right after
// it, so the lines behind it are fetched too, without waiting on its pointers.
void PathRecorder::PrefetchNextSibling() const {
  const PathTree* sibling = pathCursor->next;
  // After a record's last field comes the next record's first.
  if (!sibling && pathCursor->parent) sibling = pathCursor->parent->next;
  const char* next = reinterpret_cast<const char*>(sibling);
  if (!next) return;
  for (int line = 0; line < kPrefetchLines; ++line) __builtin_prefetch(next + 64 * line);
}

void PathRecorder::Clear() {
  children_.clear();
  last_.fill(nullptr);
  delete pathRoot;
  pathRoot = nullptr;
  pathCursor = nullptr;
}

PathTree* PathRecorder::Child(PathTree* parent, std::string_view name, int depth) {
  PathTree*& last = last_[static_cast<std::size_t>(depth)];
  if (last && last->parent == parent) {
    if (last->name == name) return last;
    if (last->next && last->next->name == name) return last = last->next;
  } else if (parent->firstChild && parent->firstChild->name == name) {
    return last = parent->firstChild;
  }
  const auto found = children_.find(ChildKey{parent, name});
  if (found != children_.end()) return last = found->second;
  const std::string text(name);
  const std::uintptr_t parentItem = parent == pathRoot ? 0 : parent->data;
  auto* child = new PathTree(text, makeItem_(text, parentItem), 0);
  parent->addChild(child);
  children_.emplace(ChildKey{parent, child->name}, child);
  return last = child;
}

PathTree* PathRecorder::Holder() const {
  // A path's payload usually came with its first message: its holder is its first child.
  PathTree* first = pathCursor->firstChild;
  if (first && first->name.empty()) return first;
  const auto found = children_.find(ChildKey{pathCursor, std::string_view()});
  return found != children_.end() ? found->second : nullptr;
}

void* PathRecorder::PayloadBuffer(std::int32_t bytes) {
  PathTree* holder = Holder();
  if (holder && holder->size == bytes) return reinterpret_cast<void*>(holder->data);
  void* buffer = std::calloc(static_cast<std::size_t>(bytes), 1);
  if (!buffer) return nullptr;
  if (!holder) {
    holder = new PathTree(std::string(), 0, 0);
    pathCursor->addChild(holder);
    children_.emplace(ChildKey{pathCursor, holder->name}, holder);
  } else if (holder->size > 0) {
    std::free(reinterpret_cast<void*>(holder->data));
  }
  holder->data = reinterpret_cast<std::uintptr_t>(buffer);
  holder->size = bytes;
  return buffer;
}
