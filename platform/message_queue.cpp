#include "platform/message_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/clock.h"

namespace {

struct ThreadQueue {
  std::mutex lock;
  std::condition_variable posted;
  std::deque<MSG> messages;  // posted and not yet taken by the reader
  bool quitRequested = false;
  int quitCode = 0;
  bool readerWaiting = false;  // the reader sleeps in GetMessage
  // The reader's batch: messages moved out of `messages` under one lock and read from
  // here without it. Touched only by the reading thread; every message in it was posted
  // before any that still waits in `messages`, so reading it first keeps the order.
  std::deque<MSG> batch;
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

// Reads the next message: from the batch, else from a new batch of everything posted,
// else the quit request (only once no posted message waits). False when nothing waits.
bool ReadNext(ThreadQueue& queue, MSG& msg, bool remove) {
  if (queue.batch.empty()) {
    std::lock_guard<std::mutex> guard(queue.lock);
    if (queue.messages.empty()) {
      if (!queue.quitRequested) return false;
      msg = QuitMessage(queue.quitCode);
      if (remove) queue.quitRequested = false;
      return true;
    }
    queue.batch.swap(queue.messages);
  }
  msg = queue.batch.front();
  if (remove) queue.batch.pop_front();
  return true;
}

bool TakeFirstWindowMessage(std::deque<MSG>& messages, MSG& msg) {
  for (auto it = messages.begin(); it != messages.end(); ++it) {
    if (it->hwnd) {
      msg = *it;
      messages.erase(it);
      return true;
    }
  }
  return false;
}

void WakeReader(ThreadQueue& queue, bool waiting) {
  if (waiting) queue.posted.notify_one();
}

}  // namespace

void PostQueuedMessage(const MSG& msg) {
  ThreadQueue& queue = Queue();
  bool waiting;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.messages.push_back(msg);
    waiting = queue.readerWaiting;
  }
  WakeReader(queue, waiting);
}

bool PostThreadMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = TickMs();
  PostQueuedMessage(msg);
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
  WakeReader(queue, waiting);
}

bool PeekMessage(MSG& msg, unsigned removeFlags) {
  return ReadNext(Queue(), msg, (removeFlags & PM_REMOVE) != 0);
}

bool TakeWindowMessage(MSG& msg) {
  ThreadQueue& queue = Queue();
  // The batch holds the older messages.
  if (TakeFirstWindowMessage(queue.batch, msg)) return true;
  std::lock_guard<std::mutex> guard(queue.lock);
  return TakeFirstWindowMessage(queue.messages, msg);
}

bool GetMessage(MSG& msg) {
  ThreadQueue& queue = Queue();
  while (!ReadNext(queue, msg, true)) {
    std::unique_lock<std::mutex> guard(queue.lock);
    queue.readerWaiting = true;
    queue.posted.wait(guard, [&] { return !queue.messages.empty() || queue.quitRequested; });
    queue.readerWaiting = false;
  }
  return msg.message != WM_QUIT;
}
