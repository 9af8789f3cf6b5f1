// Post + deliver throughput of the bus with 8 streams and mixed payload sizes (the ring
// wraps many times), against a plain memcpy of the same bytes in the same run, both timed
// in this thread's CPU time. Also counts the allocations made inside the timed loop, which
// must be none, and the page faults per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/process_counters.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counting replacements of the global allocation functions. GCC pairs the malloc inside
// operator new with the free inside operator delete and warns about a mismatch that is
// not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kStreams = 8;
constexpr int kMessagesPerCycle = 64;
// Payload sizes cycle through these, so records of every size cross the ring's end.
constexpr std::uint32_t kPayloadSizes[] = {4, 12, 48, 300, 7, 1500, 64, 3};

// Reads the whole payload, as a typical receiver of its own root would.
class SinkStream : public BusStream {
 public:
  int onMessage() override {
    const std::int32_t n = manager->getSize();
    if (n > 0 && manager->read(buffer, static_cast<std::uint32_t>(n)) == 0) bytes += n;
    return 0;
  }
  std::uint8_t buffer[2048];
  long long bytes = 0;
};

// Posts one cycle of messages; returns the payload bytes posted.
long long PostCycle(VXQManager& bus, const std::uint8_t* payload, int& next) {
  long long bytes = 0;
  for (int i = 0; i < kMessagesPerCycle; ++i) {
    const std::uint32_t n = kPayloadSizes[next++ % (sizeof kPayloadSizes / sizeof kPayloadSizes[0])];
    bus.writePath(":DATA.NODE.Box.POS");
    bus.write(payload, n);
    bytes += n;
  }
  return bytes;
}

void BM_BusPostAndDeliver(benchmark::State& state) {
  VXQManager bus;
  std::vector<SinkStream*> sinks;
  for (int i = 0; i < kStreams; ++i) {
    sinks.push_back(new SinkStream);
    bus.addStream("SINK", sinks.back());
  }
  std::vector<std::uint8_t> payload(2048, 0x5A);
  std::vector<std::uint8_t> copyTarget(2048);
  int next = 0;
  long long busBytes = 0;
  double busSeconds = 0;
  double copySeconds = 0;

  const long allocationsBefore = g_allocations.load();
  const long faultsBefore = PageFaults();
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    busBytes += PostCycle(bus, payload.data(), next);
    bus.handleMessage();
    const double middle = ThreadCpuSeconds();
    // The reference: the same payload bytes, copied in and out once per stream.
    int replay = next - kMessagesPerCycle;
    for (int i = 0; i < kMessagesPerCycle; ++i) {
      const std::uint32_t n = kPayloadSizes[replay++ % (sizeof kPayloadSizes / sizeof kPayloadSizes[0])];
      std::memcpy(copyTarget.data(), payload.data(), n);
      for (int s = 0; s < kStreams; ++s) std::memcpy(sinks[s]->buffer, copyTarget.data(), n);
      benchmark::ClobberMemory();
    }
    const double end = ThreadCpuSeconds();
    busSeconds += middle - start;
    copySeconds += end - middle;
  }
  const long allocations = g_allocations.load() - allocationsBefore;
  const long faults = PageFaults() - faultsBefore;

  state.SetBytesProcessed(busBytes);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["bus_vs_memcpy"] = copySeconds > 0 ? busSeconds / copySeconds : 0;
  state.counters["page_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
  state.counters["delivered_MB"] = static_cast<double>(sinks[0]->bytes) / 1e6;
  if (allocations != 0) state.SkipWithError("the bus allocated inside the timed loop");
  if (sinks[0]->bytes != busBytes) state.SkipWithError("not every payload was delivered");
}
BENCHMARK(BM_BusPostAndDeliver)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
