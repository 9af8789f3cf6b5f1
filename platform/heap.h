// The one heap of all modules: zero-filled blocks that know their size, so a block
// allocated in the program can be grown or freed by a plug-in and the other way round.
#pragma once

#include <cstddef>

// Returns a zero-filled block of n bytes, or null when memory is short.
void* HeapAllocZeroed(std::size_t n);
// Grows or shrinks a block; new bytes are zero. Null p allocates. On failure returns
// null and leaves the old block untouched.
void* HeapReallocZeroed(void* p, std::size_t n);
void HeapFree(void* p);
// Size requested for the block (0 for null).
std::size_t HeapBlockSize(const void* p);
