// A benchmark's loop over frames of the measured path and of its reference, one of each in
// turn, so that a machine busy with other work slows both alike. Only the measured frames
// count in the benchmark's own timing. Heap allocations of both are counted: a reference
// drawn with OSMesa allocates for every frame (llvmpipe), and the measured path drawing
// through the same library makes those too.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "common/allocation_counter.h"
#include "common/seconds_for.h"

struct AlternatingFrames {
  double seconds = 0, referenceSeconds = 0;
  long allocations = 0, referenceAllocations = 0;
  std::int64_t frames = 0;

  // Time of a measured frame over time of a reference frame.
  double Ratio() const { return referenceSeconds > 0 ? seconds / referenceSeconds : 0; }
  // Allocations of the measured frames beyond the reference's, per frame.
  double ExtraAllocationsPerFrame() const {
    return frames > 0 ? double(std::max(0L, allocations - referenceAllocations)) / double(frames) : 0;
  }
  // Allocations of the measured frames beyond the reference's, over all frames.
  double ExtraAllocations() const { return double(std::max(0L, allocations - referenceAllocations)); }
};

template <typename Frame, typename Reference>
AlternatingFrames TimeAlternating(benchmark::State& state, Frame&& frame, Reference&& reference) {
  AlternatingFrames t;
  for (auto _ : state) {
    const long before = AllocationCount();
    t.seconds += SecondsFor(1, frame);
    t.allocations += AllocationCount() - before;
    ++t.frames;
    state.PauseTiming();
    const long referenceBefore = AllocationCount();
    t.referenceSeconds += SecondsFor(1, reference);
    t.referenceAllocations += AllocationCount() - referenceBefore;
    state.ResumeTiming();
  }
  return t;
}
