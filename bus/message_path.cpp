/*
 * Keeps a current position in a tree of names as a stack of components. parse applies the leading
 * marks, records the resulting depth as base and pushes the dotted names above it; pop takes names
 * off again. The last text is remembered with its base and depth, so a similar path from the same
 * base copies just what differs.
 */
#include "vxq/bus_path.h"

#include <algorithm>
#include <cstring>

#include "vxq/bus_status.h"

MessagePath::MessagePath(int capacityIn)
    : components(std::make_unique<Component[]>(capacityIn > 0 ? capacityIn : 0)),
      lengths(std::make_unique<std::uint8_t[]>(capacityIn > 0 ? capacityIn : 0)),
      capacity(capacityIn > 0 ? capacityIn : 0) {}

MessagePath::~MessagePath() = default;

int MessagePath::pop(int n) {
  // An n outside 1..depth empties the whole stack, so pop(0) clears it; deliverRecord therefore
  // checks its count first.
  if (n < 1 || n > depth) n = depth;
  depth -= n;
  if (base > depth) base = depth;
  return 0;
}

// The text is cut in place at its dots, so it must be writable. From depth 3, "..Door" goes up to
// base 1 and ends at depth 2.
int MessagePath::parse(char* text) {
  char* p = text;
  for (; *p == ':' || *p == '.'; ++p) {
    if (*p == ':') {
      depth = 0;
    } else if (depth > 0) {
      --depth;
    }
  }
  base = depth;
  const std::size_t length = std::strlen(p);
  if (length == 0) return 0;

  // The components the previous path pushed from this same base are still in place (only
  // parse writes them): skip the whole ones this path repeats.
  std::size_t from = 0;
  if (base == lastBase_ && length <= kLastTextBytes) {
    const std::size_t common = std::min(length, lastLength_);
    std::size_t i = 0;
    int repeated = 0;
    for (; i < common && p[i] == lastText_[i]; ++i) {
      // Only components closed by a dot count. After "NODE.Door.HIDE", "NODE.Door.SHOW" gives from
      // 10 and repeated 2, so just SHOW is copied.
      if (p[i] == '.') from = i + 1, ++repeated;
    }
    if (i == length && length == lastLength_) {
      depth = lastDepth_;
      return 0;
    }
    depth += repeated;
  }
  // The loop below overwrites components, so the remembered text is invalid until the parse
  // succeeds.
  lastLength_ = 0;
  const std::size_t textLength = from + std::strlen(p + from);
  char copy[kLastTextBytes];
  if (textLength <= kLastTextBytes) std::memcpy(copy, p, textLength);

  for (p += from;;) {
    char* dot = std::strchr(p, '.');
    if (dot) *dot = '\0';
    if (depth >= capacity) return BUS_E_NOROOM;
    // An empty component, as in "A..B", fails here with the names before it still pushed.
    if (*p == '\0') return BUS_E_PATH;
    const std::size_t n = std::min<std::size_t>(std::strlen(p), kComponentBytes - 1);
    std::memcpy(components[depth], p, n);
    components[depth][n] = '\0';
    lengths[depth] = static_cast<std::uint8_t>(n);
    ++depth;
    if (!dot) break;
    p = dot + 1;
  }
  if (textLength <= kLastTextBytes) {
    std::memcpy(lastText_, copy, textLength);
    lastLength_ = textLength;
    lastBase_ = base;
    lastDepth_ = depth;
  }
  return 0;
}
