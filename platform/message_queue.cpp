#include "platform/message_queue.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace {

// A consumed prefix of the reader's batch longer than this (and than what still waits) is
// cut off, so a reader that keeps posting to itself while messages wait stays bounded.
constexpr std::size_t kCompactAfter = 1024;

// A thread's mark: one byte per thread whose address tells the threads apart. Reading it
// costs an offset from the thread register, where asking for the thread's id is a call.
[[gnu::tls_model("initial-exec")]] thread_local char tThreadMark;

const void* ThisThread() { return &tThreadMark; }

// The fields every read and every post of the reader touch come first, in one cache line.
struct alignas(64) ThreadQueue {
  // The reading thread (the last one that looked into the inbox). Its own posts go
  // straight into its batch without the lock.
  std::atomic<const void*> reader{nullptr};
  // Whether `inbox` holds messages; changed only under the lock, read by the reader's own
  // posts without it.
  std::atomic<bool> inboxFilled{false};
  // The reader's batch, touched only by the reading thread: entries from `next` on wait,
  // in posting order, and every one of them was posted before anything in `inbox`, so
  // reading the batch first keeps the order. Emptied as soon as all of it has been read.
  std::vector<MSG> batch;
  std::size_t next = 0;

  std::mutex lock;
  std::condition_variable posted;
  // Posted through the lock and not yet taken by the reader. Vectors keep their capacity
  // as they are swapped back and forth, so a steady stream of posts allocates nothing.
  std::vector<MSG> inbox;
  bool quitRequested = false;
  int quitCode = 0;
  bool readerWaiting = false;  // the reader sleeps in GetMessage
};

ThreadQueue& Queue() {
  static ThreadQueue queue;
  return queue;
}

MSG QuitMessage(int exitCode) {
  MSG msg{};
  msg.message = WM_QUIT;
  msg.wParam = static_cast<WPARAM>(exitCode);
  msg.time = TickMs();
  return msg;
}

// Reader, lock held: the calling thread becomes the reader. A thread that takes over
// reading finds the batch empty and so registers before it reads anything.
void NoteReader(ThreadQueue& queue) {
  queue.reader.store(ThisThread(), std::memory_order_relaxed);
}

bool BatchEmpty(const ThreadQueue& queue) { return queue.next == queue.batch.size(); }

// Reader, lock held: appends the inbox behind what waits in the batch.
void TakeInbox(ThreadQueue& queue) {
  if (BatchEmpty(queue)) {
    queue.batch.swap(queue.inbox);
  } else {
    queue.batch.insert(queue.batch.end(), queue.inbox.begin(), queue.inbox.end());
    queue.inbox.clear();
  }
  queue.inboxFilled.store(false, std::memory_order_relaxed);
}

// Reader: the first waiting entry of the batch has been read.
void DropFirst(ThreadQueue& queue) {
  if (++queue.next == queue.batch.size()) {
    queue.batch.clear();
    queue.next = 0;
  }
}

// Reader: appends its own post. A batch the reader keeps adding to while messages wait is
// never read empty; cutting off the read part here keeps it bounded.
void AppendOwnPost(ThreadQueue& queue, const MSG& msg) {
  if (queue.next > kCompactAfter && queue.next > queue.batch.size() - queue.next) {
    queue.batch.erase(queue.batch.begin(), queue.batch.begin() + static_cast<std::ptrdiff_t>(queue.next));
    queue.next = 0;
  }
  queue.batch.push_back(msg);
}

void Post(ThreadQueue& queue, const MSG& msg) {
  if (queue.reader.load(std::memory_order_relaxed) == ThisThread()) {
    // The reader's own post: anything another thread posted before it is in the inbox
    // (the flag tells without the lock) and goes into the batch first.
    if (queue.inboxFilled.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> guard(queue.lock);
      TakeInbox(queue);
    }
    AppendOwnPost(queue, msg);
    return;
  }
  bool waiting;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.inbox.push_back(msg);
    queue.inboxFilled.store(true, std::memory_order_release);
    waiting = queue.readerWaiting;
  }
  if (waiting) queue.posted.notify_one();
}

// Reads the next message: from the batch, else from the inbox taken as a new batch, else
// the quit request (only once no posted message waits). False when nothing waits.
bool ReadNext(ThreadQueue& queue, MSG& msg, bool remove) {
  if (BatchEmpty(queue)) {
    std::lock_guard<std::mutex> guard(queue.lock);
    NoteReader(queue);
    if (queue.inbox.empty()) {
      if (!queue.quitRequested) return false;
      msg = QuitMessage(queue.quitCode);
      if (remove) queue.quitRequested = false;
      return true;
    }
    TakeInbox(queue);
  }
  msg = queue.batch[queue.next];
  if (remove) DropFirst(queue);
  return true;
}

bool TakeFirstWindowMessage(std::vector<MSG>& messages, std::size_t from, MSG& msg) {
  for (auto it = messages.begin() + static_cast<std::ptrdiff_t>(from); it != messages.end(); ++it) {
    if (it->hwnd) {
      msg = *it;
      messages.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace

void PostQueuedMessage(const MSG& msg) { Post(Queue(), msg); }

bool PostThreadMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = TickMs();
  Post(Queue(), msg);
  return true;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& queue = Queue();
  bool waiting;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.quitRequested = true;
    queue.quitCode = exitCode;
    waiting = queue.readerWaiting;
  }
  if (waiting) queue.posted.notify_one();
}

bool PeekMessage(MSG& msg, unsigned removeFlags) {
  return ReadNext(Queue(), msg, (removeFlags & PM_REMOVE) != 0);
}

bool TakeWindowMessage(MSG& msg) {
  ThreadQueue& queue = Queue();
  // The batch holds the older messages.
  if (TakeFirstWindowMessage(queue.batch, queue.next, msg)) {
    if (BatchEmpty(queue)) {
      queue.batch.clear();
      queue.next = 0;
    }
    return true;
  }
  std::lock_guard<std::mutex> guard(queue.lock);
  NoteReader(queue);
  if (!TakeFirstWindowMessage(queue.inbox, 0, msg)) return false;
  queue.inboxFilled.store(!queue.inbox.empty(), std::memory_order_relaxed);
  return true;
}

bool GetMessage(MSG& msg) {
  ThreadQueue& queue = Queue();
  while (!ReadNext(queue, msg, true)) {
    std::unique_lock<std::mutex> guard(queue.lock);
    queue.readerWaiting = true;
    queue.posted.wait(guard, [&] { return !queue.inbox.empty() || queue.quitRequested; });
    queue.readerWaiting = false;
  }
  return msg.message != WM_QUIT;
}
