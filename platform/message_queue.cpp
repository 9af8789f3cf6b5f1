#include "platform/message_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/clock.h"

namespace {

struct ThreadQueue {
  std::mutex lock;
  std::condition_variable posted;
  std::deque<MSG> messages;
  bool quitRequested = false;
  int quitCode = 0;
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

// Reads the next message with the lock held; false when nothing waits.
bool TakeNext(ThreadQueue& queue, MSG& msg, bool remove) {
  if (!queue.messages.empty()) {
    msg = queue.messages.front();
    if (remove) queue.messages.pop_front();
    return true;
  }
  if (queue.quitRequested) {
    msg = QuitMessage(queue.quitCode);
    if (remove) queue.quitRequested = false;
    return true;
  }
  return false;
}

}  // namespace

void PostQueuedMessage(const MSG& msg) {
  ThreadQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.messages.push_back(msg);
  }
  queue.posted.notify_one();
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
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.quitRequested = true;
    queue.quitCode = exitCode;
  }
  queue.posted.notify_one();
}

bool PeekMessage(MSG& msg, unsigned removeFlags) {
  ThreadQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return TakeNext(queue, msg, (removeFlags & PM_REMOVE) != 0);
}

bool TakeWindowMessage(MSG& msg) {
  ThreadQueue& queue = Queue();
  std::lock_guard<std::mutex> guard(queue.lock);
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
    if (it->hwnd) {
      msg = *it;
      queue.messages.erase(it);
      return true;
    }
  }
  return false;
}

bool GetMessage(MSG& msg) {
  ThreadQueue& queue = Queue();
  std::unique_lock<std::mutex> guard(queue.lock);
  // The predicate takes the message out as soon as one is there.
  queue.posted.wait(guard, [&] { return TakeNext(queue, msg, true); });
  return msg.message != WM_QUIT;
}
