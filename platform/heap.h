// The one heap of all modules: blocks that know their size (zero-filled unless asked), so a block
// allocated in the program can be grown or freed by a plug-in and the other way round.
//
// Allocation failure, one rule for every library: a function that returns a status
// reports a failed allocation as its failure status and never lets std::bad_alloc out.
// Blocks whose size comes from input (files, records, messages) are therefore taken from
// this heap (null on failure) or grown with TryResize below. Allocations the program
// bounds itself (names, bus-sized payloads, fixed buffers) are not checked: running out
// of memory there ends the process, as it does anywhere else.
#pragma once

#include <cstddef>
#include <new>

// Returns a zero-filled block of n bytes, or null when memory is short.
void* HeapAllocZeroed(std::size_t n);
// The same without the zero fill, for a caller that writes every byte itself.
void* HeapAllocUncleared(std::size_t n);
// Grows or shrinks a block; new bytes are zero. Null p allocates. On failure returns
// null and leaves the old block untouched.
void* HeapReallocZeroed(void* p, std::size_t n);
void HeapFree(void* p);
// Size requested for the block (0 for null).
std::size_t HeapBlockSize(const void* p);
// Keeps at least n bytes of freed memory in the heap instead of handing it back to the
// system, for blocks of that many bytes about to be freed and made again: a scene table
// loaded anew then reuses its pages instead of faulting them in again. Only ever raises
// what the heap keeps (from 512 MB on).
void KeepFreedBytesAtLeast(std::size_t n);
// Hands the whole pages within the n bytes at p back to the system: for the part of a
// block whose bytes are no longer needed while the rest still is. Those bytes read as
// zero afterwards; the block is freed as usual.
void ReleasePagesWithin(void* p, std::size_t n);

// Runs a step that allocates; false when memory ran short in it (std::bad_alloc), true
// otherwise. What the step changed before memory ran short stays changed: a step that
// must leave things as they were builds its result aside and stores it last.
template <typename Step>
bool TryAllocating(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Resizes a container (new elements value-initialised, so zero for bytes); false, with
// the container unchanged, when memory is short.
template <typename Container>
bool TryResize(Container& container, std::size_t n) noexcept {
  return TryAllocating([&] { container.resize(n); });
}
