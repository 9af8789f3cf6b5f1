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
    pathCursor = Child(pathCursor, component);
  }
  if (n <= 0) return 0;
  if (void* buffer = PayloadBuffer(n)) bus.read(buffer, static_cast<std::uint32_t>(n));
  return 0;
}

void PathRecorder::Clear() {
  children_.clear();
  delete pathRoot;
  pathRoot = nullptr;
  pathCursor = nullptr;
}

PathTree* PathRecorder::Child(PathTree* parent, std::string_view name) {
  const auto found = children_.find(ChildKey{parent, name});
  if (found != children_.end()) return found->second;
  const std::string text(name);
  const std::uintptr_t parentItem = parent == pathRoot ? 0 : parent->data;
  auto* child = new PathTree(text, makeItem_(text, parentItem), 0);
  parent->addChild(child);
  children_.emplace(ChildKey{parent, child->name}, child);
  return child;
}

void* PathRecorder::PayloadBuffer(std::int32_t bytes) {
  PathTree* holder = nullptr;
  const auto found = children_.find(ChildKey{pathCursor, std::string_view()});
  if (found != children_.end()) holder = found->second;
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
