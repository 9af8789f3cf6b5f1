/*
 * Small draws run directly on the caller; larger ones go to a process-wide set of helper threads.
 * The caller publishes a job under the mutex, raises the generation count and wakes the helpers,
 * then works on part 0 itself. Helpers work unlocked on their own ranges and count down the
 * pending parts, and the caller returns once that count is zero. The shared fields hold a single
 * job, so calls that use the helpers must not overlap.
 */
#include "platform/gfx/vertex_workers.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gfx {
namespace {

class Helpers {
 public:
  Helpers() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int wanted = std::min<int>(kMaxVertexParts, static_cast<int>(cores)) - 1;
    try {
      for (int part = 1; part <= wanted; ++part) threads_.emplace_back([this, part] { Serve(part); });
    } catch (const std::system_error&) {
      // Fewer helpers: the parts they would have run go to the others.
    }
  }

  ~Helpers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  int Run(std::size_t count, std::size_t minPerPart, void (*work)(void*, std::size_t, std::size_t, int),
          void* context) {
    // At least one part, and no more than there are threads to run them: 1000 items with a minimum
    // of 300 allow 3 parts.
    const std::size_t most = std::max<std::size_t>(1, count / std::max<std::size_t>(1, minPerPart));
    const int parts = static_cast<int>(std::min<std::size_t>(threads_.size() + 1, most));
    if (parts <= 1) {
      work(context, 0, count, 0);
      return 1;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = work;
      context_ = context;
      count_ = count;
      parts_ = parts;
      pending_ = parts - 1;
      ++generation_;
    }
    wake_.notify_all();
    work(context, 0, PartStart(count, parts, 1), 0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    return parts;
  }

 private:
  // One part's end is computed as the next one's start, so rounding leaves no gap or overlap: 1000
  // items in 3 parts start at 0, 333 and 666.
  static std::size_t PartStart(std::size_t count, int parts, int part) {
    return count * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
  }

  void Serve(int part) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // Comparing generations ignores spurious wake-ups and also catches a job published before
      // this helper began to wait.
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      // A helper without a part must not touch pending_, which counts only the parts handed out.
      if (part >= parts_) continue;
      const auto work = work_;
      void* const context = context_;
      const std::size_t begin = PartStart(count_, parts_, part);
      const std::size_t end = PartStart(count_, parts_, part + 1);
      lock.unlock();
      work(context, begin, end, part);
      lock.lock();
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool stop_ = false;
  std::uint64_t generation_ = 0;
  void (*work_)(void*, std::size_t, std::size_t, int) = nullptr;
  void* context_ = nullptr;
  std::size_t count_ = 0;
  int parts_ = 0;
  int pending_ = 0;
};

}  // namespace

int RunInParts(std::size_t count, std::size_t minPerPart, void (*work)(void*, std::size_t, std::size_t, int),
               void* context) {
  if (count < 2 * minPerPart) {
    work(context, 0, count, 0);
    return 1;
  }
  static Helpers helpers;
  return helpers.Run(count, minPerPart, work, context);
}

}  // namespace gfx
