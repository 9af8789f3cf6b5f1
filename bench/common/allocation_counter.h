// Counts every heap allocation of the process (malloc, calloc and realloc, which
// operator new and the platform heap use), so a benchmark can report the allocations of
// its timed loop. Include it in one source file of a benchmark executable only.
#pragma once

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

namespace allocation_counter {
inline std::atomic<long> count{0};
}  // namespace allocation_counter

extern "C" void* malloc(std::size_t n) {
  allocation_counter::count.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
  allocation_counter::count.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n) {
  allocation_counter::count.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

// Allocations made so far.
inline long AllocationCount() { return allocation_counter::count.load(std::memory_order_relaxed); }
