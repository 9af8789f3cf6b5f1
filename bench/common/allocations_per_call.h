// Heap allocations per call of a timed step, as the allocation counter sees them. Like
// the counter itself, include it in one source file of a benchmark executable only.
#pragma once

#include <benchmark/benchmark.h>

#include "common/allocation_counter.h"
#include "platform/heap.h"

// Calls `f` `calls` times and gives the allocations made per call. A counter that does
// not see the heap's blocks fails the benchmark instead of reporting a false zero.
template <typename F>
double AllocationsPerCall(benchmark::State& state, int calls, F f) {
  const long probe = AllocationCount();
  HeapFree(HeapAllocZeroed(16));
  if (AllocationCount() == probe) state.SkipWithError("the allocation counter sees no heap blocks");
  const long before = AllocationCount();
  for (int i = 0; i < calls; ++i) f();
  return static_cast<double>(AllocationCount() - before) / calls;
}
