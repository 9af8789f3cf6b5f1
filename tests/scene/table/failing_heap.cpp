/*
 * Defines the two heap functions in front of the platform's own and forwards calls to those while
 * a shared allowance lasts. FailHeapAfter sets the allowance, both functions draw on it, and once
 * it is spent they return null.
 */
#include "failing_heap.h"

#include <dlfcn.h>

#include <cstddef>

#include "platform/heap.h"

namespace {

int g_allowed = -1;

// The platform heap's own function, found past this program's definition (by its
// Itanium C++ ABI name).
template <typename F>
F PlatformFunction(const char* mangledName) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, mangledName));
}

// With an allowance of 2, two requests succeed and all later ones fail until FailHeapAfter is
// called again.
bool MayAllocate() {
  if (g_allowed < 0) return true;
  if (g_allowed == 0) return false;
  --g_allowed;
  return true;
}

}  // namespace

void FailHeapAfter(int allocations) { g_allowed = allocations; }

void* HeapAllocZeroed(std::size_t n) {
  static const auto platform = PlatformFunction<void* (*)(std::size_t)>("_Z15HeapAllocZeroedm");
  return MayAllocate() ? platform(n) : nullptr;
}

void* HeapReallocZeroed(void* p, std::size_t n) {
  static const auto platform = PlatformFunction<void* (*)(void*, std::size_t)>("_Z17HeapReallocZeroedPvm");
  // A refused request never reaches the platform, so the block at p stays valid and with its
  // owner.
  return MayAllocate() ? platform(p, n) : nullptr;
}
