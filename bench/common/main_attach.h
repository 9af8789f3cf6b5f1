// Recognising ":MAIN.ATTACH", the announcement of a loaded table, in a bench's own stream.
#pragma once

#include <cstring>

#include "vxq/bus_path.h"

// Like the program's main module, it looks at the message's first two components, not at
// its joined path, so the check costs what the program's does.
inline bool IsMainAttach(const MessagePath& path) {
  return std::strcmp(path.get(0, MessagePath::kAbsolute), "MAIN") == 0 &&
         std::strcmp(path.get(1, MessagePath::kAbsolute), "ATTACH") == 0;
}
