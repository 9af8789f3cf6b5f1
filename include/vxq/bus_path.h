// A stream's path context on the message bus: a stack of dotted-path components that
// the paths of its messages push and pop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// Plug-ins use only the two virtual operations (through the table, in this order);
// parsing and popping are done by the bus. Both are defined in this header, so the
// class has no key function: every module that uses it (a plug-in too) carries its
// type information, which the sanitizer build's dynamic type checks need, and a
// plug-in never depends on the program exporting it.
class MessagePath {
 public:
  // Longest component text (a path travels with a u8 length) plus its NUL.
  static constexpr int kComponentBytes = 256;
  using Component = char[kComponentBytes];

  // Index modes of get and resolve.
  static constexpr int kRelative = 0;  // from `base`: 0 is the message's own first component
  static constexpr int kAbsolute = 1;  // 0 is the root
  static constexpr int kFromEnd = 2;   // 0 is the last component
  static constexpr int kJoinedTail = 3;  // components from an absolute index to the end, joined by '.'

  explicit MessagePath(int capacity = 16);
  ~MessagePath();
  MessagePath(const MessagePath&) = delete;
  MessagePath& operator=(const MessagePath&) = delete;

  // A component as text, "" when the index is out of range. The text is valid until the
  // path changes; a kJoinedTail text lives in one buffer shared by all paths, valid until
  // the next kJoinedTail call.
  virtual const char* get(int index, int mode) const {
    if (mode == kJoinedTail) return joinTail(index < 0 ? 0 : index);
    const int absolute = resolve(index, mode);
    return absolute < 0 ? "" : components[absolute];
  }
  // A component's text without measuring it, empty when the index is out of range;
  // valid until the path changes. Any mode but kJoinedTail.
  std::string_view view(int index, int mode) const {
    const int absolute = resolve(index, mode);
    return absolute < 0 ? std::string_view() : std::string_view(components[absolute], lengths[absolute]);
  }
  // The absolute index of a component, or -1 when it lies outside the stack. In
  // kJoinedTail mode a negative index gives 0 without a range test.
  virtual int resolve(int index, int mode) const {
    int absolute;
    switch (mode) {
      case kRelative: absolute = base + index; break;
      case kAbsolute: absolute = index; break;
      case kFromEnd: absolute = depth - 1 - index; break;
      case kJoinedTail:
        if (index < 0) return 0;
        return index < depth ? index : -1;
      default: return -1;
    }
    return absolute >= 0 && absolute < depth ? absolute : -1;
  }

  // Pushes a path text onto this context: leading ':' pop all, leading '.' pop one, the
  // rest is split at the dots (which may be overwritten with NULs). Returns 0, BUS_E_NOROOM
  // when the stack is full, or BUS_E_PATH for an empty component; components pushed
  // before a failure stay.
  int parse(char* text);
  // Removes n components, or all when n < 1 or n exceeds the depth. Returns 0.
  int pop(int n);

  std::unique_ptr<Component[]> components;
  // The length of each component's text; whoever writes a component writes its length.
  std::unique_ptr<std::uint8_t[]> lengths;
  std::int32_t capacity;
  std::int32_t depth = 0;
  // Depth after the leading pops of the last parsed path: the index of its first own component.
  std::int32_t base = 0;

 private:
  // The last path text parsed whole (after its leading pops), the base it was pushed from
  // and the depth it left: a path repeating it, or a prefix of it, reuses its components.
  static constexpr std::size_t kLastTextBytes = 255;
  char lastText_[kLastTextBytes] = {};
  std::size_t lastLength_ = 0;
  std::int32_t lastBase_ = -1;
  std::int32_t lastDepth_ = 0;

  // The components from `first` to the end joined by '.', in the buffer of kJoinedTail.
  const char* joinTail(int first) const {
    // One buffer for all paths; it holds a full stack of 16 longest components with their dots.
    static char joined[16 * kComponentBytes];
    char* out = joined;
    char* const end = joined + sizeof joined - 1;
    for (int i = first; i < depth; ++i) {
      if (i > first && out < end) *out++ = '.';
      const std::size_t n = std::min<std::size_t>(std::strlen(components[i]), end - out);
      std::memcpy(out, components[i], n);
      out += n;
    }
    *out = '\0';
    return joined;
  }
};
