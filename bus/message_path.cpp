#include "vxq/bus_path.h"

#include <algorithm>
#include <cstring>

#include "vxq/bus_status.h"

namespace {

// The joined text of mode kJoinedTail: one buffer for all paths. It holds a full stack
// of 16 longest components with their dots.
char g_joinedTail[16 * MessagePath::kComponentBytes];

}  // namespace

MessagePath::MessagePath(int capacityIn)
    : components(std::make_unique<Component[]>(capacityIn > 0 ? capacityIn : 0)),
      capacity(capacityIn > 0 ? capacityIn : 0) {}

MessagePath::~MessagePath() = default;

int MessagePath::resolve(int index, int mode) const {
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

const char* MessagePath::get(int index, int mode) const {
  if (mode == kJoinedTail) {
    const int first = index < 0 ? 0 : index;
    char* out = g_joinedTail;
    char* const end = g_joinedTail + sizeof g_joinedTail - 1;
    for (int i = first; i < depth; ++i) {
      if (i > first && out < end) *out++ = '.';
      const std::size_t n = std::min<std::size_t>(std::strlen(components[i]), end - out);
      std::memcpy(out, components[i], n);
      out += n;
    }
    *out = '\0';
    return g_joinedTail;
  }
  const int absolute = resolve(index, mode);
  return absolute < 0 ? "" : components[absolute];
}

int MessagePath::pop(int n) {
  if (n < 1 || n > depth) n = depth;
  depth -= n;
  if (base > depth) base = depth;
  return 0;
}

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
  if (*p == '\0') return 0;

  for (;;) {
    char* dot = std::strchr(p, '.');
    if (dot) *dot = '\0';
    if (depth >= capacity) return BUS_E_NOROOM;
    if (*p == '\0') return BUS_E_PATH;
    const std::size_t n = std::min<std::size_t>(std::strlen(p), kComponentBytes - 1);
    std::memcpy(components[depth], p, n);
    components[depth][n] = '\0';
    ++depth;
    if (!dot) return 0;
    p = dot + 1;
  }
}
