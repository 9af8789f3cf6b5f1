// A benchmark's loop over frames of the measured path and of its reference, one of each in
// turn, so that a machine busy with other work slows both alike. Only the measured frames
// count in the benchmark's own timing. Heap allocations are counted as
// common/allocation_counter.h tells them apart: our code's in the measured frames, and the
// Mesa libraries' own in the measured and in the reference frames (llvmpipe allocates for
// every frame it draws, whoever asks it to).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/allocation_counter.h"
#include "common/seconds_for.h"

struct AlternatingFrames {
  double seconds = 0, referenceSeconds = 0;
  long allocations = 0, mesaAllocations = 0, referenceMesaAllocations = 0;
  std::int64_t frames = 0;

  // Time of a measured frame over time of a reference frame.
  double Ratio() const { return referenceSeconds > 0 ? seconds / referenceSeconds : 0; }
  // The counters allocations (our code's in the measured frames), osmesa_allocations (the
  // Mesa libraries' in the measured frames) and reference_osmesa_allocations (theirs in the
  // reference frames), over all frames or per frame.
  void ReportAllocations(benchmark::State& state, bool perFrame) const {
    const double frameCount = perFrame && frames > 0 ? double(frames) : 1;
    state.counters["allocations"] = double(allocations) / frameCount;
    state.counters["osmesa_allocations"] = double(mesaAllocations) / frameCount;
    state.counters["reference_osmesa_allocations"] = double(referenceMesaAllocations) / frameCount;
  }
};

// Runs the loop. The Mesa libraries are looked for first, once both sides have their
// contexts, so that their own allocations are counted apart.
template <typename Frame, typename Reference>
AlternatingFrames TimeAlternating(benchmark::State& state, Frame&& frame, Reference&& reference) {
  FindMesaLibraries();
  AlternatingFrames t;
  for (auto _ : state) {
    const long before = AllocationCount(), mesaBefore = MesaAllocationCount();
    t.seconds += SecondsFor(1, frame);
    t.allocations += AllocationCount() - before;
    t.mesaAllocations += MesaAllocationCount() - mesaBefore;
    ++t.frames;
    state.PauseTiming();
    const long referenceBefore = MesaAllocationCount();
    t.referenceSeconds += SecondsFor(1, reference);
    t.referenceMesaAllocations += MesaAllocationCount() - referenceBefore;
    state.ResumeTiming();
  }
  return t;
}
