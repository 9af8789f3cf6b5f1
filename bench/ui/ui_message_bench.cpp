// Posting and pumping 100,000 messages through the UI-thread queue (the window layer's
// reads, timers checked on each), against a plain deque of the same records in the same
// run: made as PostThreadMessage makes them, time stamp included, pushed, then popped. The
// ratio is reported as the counter queue_vs_deque (at most 2 is the aim).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

#include "platform/clock.h"
#include "ui/message_loop.h"

namespace {

constexpr int kMessages = 100000;

void BM_PostAndPump(benchmark::State& state) {
  double queueSeconds = 0;
  double dequeSeconds = 0;
  long long checksum = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i) PostThreadMessage(WM_USER, static_cast<WPARAM>(i), 0);
    MSG msg{};
    while (PeekUiMessage(msg, PM_REMOVE)) checksum += static_cast<long long>(msg.wParam);
    const auto middle = std::chrono::steady_clock::now();
    std::deque<MSG> plain;
    for (int i = 0; i < kMessages; ++i) {
      MSG record{};
      record.message = WM_USER;
      record.wParam = static_cast<WPARAM>(i);
      record.time = TickMs();
      plain.push_back(record);
    }
    while (!plain.empty()) {
      checksum -= static_cast<long long>(plain.front().wParam);
      plain.pop_front();
    }
    const auto end = std::chrono::steady_clock::now();
    queueSeconds += std::chrono::duration<double>(middle - start).count();
    dequeSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["queue_vs_deque"] = dequeSeconds > 0 ? queueSeconds / dequeSeconds : 0;
  if (checksum != 0) state.SkipWithError("a message was lost or changed");
}
BENCHMARK(BM_PostAndPump)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
