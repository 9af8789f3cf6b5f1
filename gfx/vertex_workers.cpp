/*
 * Splits a range of items into pieces and works through them on a few lasting threads and the
 * calling one, returning when the whole range is done. Run publishes a Job under the mutex and
 * wakes the helpers; they and the caller claim pieces through next_, and done_ tells the caller
 * when the last is finished. There is room for one job at a time, so calls must not overlap or be
 * made from inside work.
 */
#include "gfx/vertex_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gfx {
namespace {

// One call's work as each worker copies it.
struct Job {
  // Gets the context, a half-open range begin to end, and the worker's number: 0 for the caller, 1
  // and up for helpers.
  void (*work)(void*, std::size_t, std::size_t, int) = nullptr;
  void* context = nullptr;
  std::size_t count = 0;
  std::size_t piece = 0;
  std::uint32_t pieces = 0;
  std::uint32_t generation = 0;
};

class Helpers {
 public:
  Helpers() {
    // hardware_concurrency may return 0 when the number is unknown; that counts as one core and
    // starts no helpers.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int wanted = std::min<int>(kMaxVertexWorkers, static_cast<int>(cores)) - 1;
    try {
      for (int worker = 1; worker <= wanted; ++worker) threads_.emplace_back([this, worker] { Serve(worker); });
    } catch (const std::system_error&) {
      // Fewer helpers: the others and the caller take their pieces.
    }
  }

  ~Helpers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the mutex, so a helper about to sleep cannot miss it.
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  int Run(std::size_t count, std::size_t piece, void (*work)(void*, std::size_t, std::size_t, int), void* context) {
    // Rounded up: 10 items in pieces of 4 make 3 pieces, the last with 2 items.
    const std::size_t pieces = (count + piece - 1) / piece;
    if (threads_.empty() || pieces < 2) {
      work(context, 0, count, 0);
      return 1;
    }
    Job job{work, context, count, piece, static_cast<std::uint32_t>(pieces), 0};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job.generation = ++generation_;
      job_ = job;
      done_.store(0);
      // Opens piece 0 of the new generation and turns away a helper still holding an earlier job.
      next_.store(std::uint64_t{job.generation} << 32);
    }
    wake_.notify_all();
    TakePieces(job, 0);
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits for finished pieces, not for threads: a helper that wakes late finds none left and
    // never touches the context.
    finished_.wait(lock, [&] { return done_.load() == job.pieces; });
    return static_cast<int>(threads_.size()) + 1;
  }

 private:
  // Takes pieces of the job until none is left: the next piece's number sits in the low
  // half of next_, the job's generation in the high half, so a worker late for a job never
  // takes a piece of the one after it.
  void TakePieces(const Job& job, int worker) {
    for (;;) {
      std::uint64_t state = next_.load();
      do {
        // A failed exchange reloads state, so both tests run again on the fresh value before the
        // next try.
        if (state >> 32 != job.generation || (state & 0xFFFFFFFFu) >= job.pieces) return;
      } while (!next_.compare_exchange_weak(state, state + 1));
      const std::size_t begin = static_cast<std::size_t>(state & 0xFFFFFFFFu) * job.piece;
      job.work(job.context, begin, std::min(job.count, begin + job.piece), worker);
      if (done_.fetch_add(1) + 1 == job.pieces) {
        // Without the lock the notification could fall between the caller's test of done_ and its
        // sleep, and be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_one();
      }
    }
  }

  void Serve(int worker) {
    std::uint32_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      // Copied while locked, because the next Run overwrites job_.
      const Job job = job_;
      lock.unlock();
      TakePieces(job, worker);
      lock.lock();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  bool stop_ = false;
  std::uint32_t generation_ = 0;
  Job job_;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<std::uint32_t> done_{0};
};

}  // namespace

int RunInPieces(std::size_t count, std::size_t piece, void (*work)(void*, std::size_t, std::size_t, int),
                void* context) {
  // Run divides by the piece size, so it must not be 0.
  piece = std::max<std::size_t>(1, piece);
  if (count < 2 * piece) {
    work(context, 0, count, 0);
    return 1;
  }
  static Helpers helpers;
  return helpers.Run(count, piece, work, context);
}

}  // namespace gfx
