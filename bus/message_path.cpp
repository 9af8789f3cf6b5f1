#include "vxq/bus_path.h"

#include <algorithm>
#include <cstring>

#include "vxq/bus_status.h"

MessagePath::MessagePath(int capacityIn)
    : components(std::make_unique<Component[]>(capacityIn > 0 ? capacityIn : 0)),
      capacity(capacityIn > 0 ? capacityIn : 0) {}

MessagePath::~MessagePath() = default;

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
