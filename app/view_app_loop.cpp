// The main loop and the timed wait: window messages, one bus cycle per pass, pacing.
#include <algorithm>
#include <cstdio>

#include "app/main_module.h"
#include "base/trace.h"
#include "app/view_app.h"
#include "app/wait_or_abort.h"
#include "bus/vxq_manager.h"
#include "platform/clock.h"
#include "platform/message_queue.h"

namespace {

// Passes of the loop are at least this far apart.
constexpr std::int32_t kPassMs = 5;

bool WaitingMessage() {
  MSG msg{};
  return PeekMessage(msg, PM_NOREMOVE);
}

}  // namespace

bool CViewApp::PumpMessage() {
  // Windows and their handlers belong to the window layer; messages to the thread have
  // no handler beyond the loop's own reading of them.
  return GetMessage(currentMessage);
}

int CViewApp::Run() {
  lastBusActivity_ = TimeMs();
  for (;;) {
    bool firstOfPass = true;
    while (WaitingMessage()) {
      if (!PumpMessage()) {
        exitStatus = static_cast<int>(currentMessage.wParam);
        return ExitInstance();
      }
      if (firstOfPass && g_traceLevel >= 2 && currentMessage.message != WM_MOUSEMOVE) {
        TraceMessage("Message: %s(%d)\n", GetWindowMessageName(currentMessage.message),
                     static_cast<int>(currentMessage.wParam));
      }
      firstOfPass = false;
    }

    const std::uint32_t now = TimeMs();
    const auto elapsed = static_cast<std::int32_t>(now - lastPassTime_);
    lastPassTime_ = now;
    if (elapsed < kPassMs) {
      const std::int32_t rest = kPassMs - std::max(elapsed, 0);
      SleepMs(static_cast<std::uint32_t>(rest));
      lastPassTime_ += static_cast<std::uint32_t>(rest);
    }

    const std::uint32_t deliveredBefore = g_mainModule ? g_mainModule->DeliveredCount() : 0;
    if (g_manager) {
      g_manager->handleCycle();
      g_manager->handleMessage();
    }
    // Without a view there is nothing to draw: the pass ends here.
    if (batch) EndBatchPass(deliveredBefore);
  }
}

void CViewApp::EndBatchPass(std::uint32_t deliveredBefore) {
  if (!g_mainModule) return;
  const std::uint32_t now = TimeMs();
  if (g_mainModule->DeliveredCount() != deliveredBefore) {
    lastBusActivity_ = now;
    return;
  }
  if (WaitingMessage()) return;
  if (static_cast<std::int32_t>(now - lastBusActivity_) >= static_cast<std::int32_t>(kBatchIdleLimitMs)) {
    std::fprintf(stderr, "VXQVorlex: no message on the bus for %u s and no end of the run: giving up\n",
                 kBatchIdleLimitMs / 1000);
    TraceMessage("Batch run idle for %u ms without :MAIN.EXIT\n", kBatchIdleLimitMs);
    PostQuitMessage(kExitFailed);
    return;
  }
  SleepMs(kBatchQuietPassMs);
}

int CViewApp::WaitOrAbort(int seconds) {
  return WaitOrAbortWith(seconds, {WaitingMessage,
                                   [this](MSG& taken) {
                                     const bool going = PumpMessage();
                                     taken = currentMessage;
                                     return going;
                                   },
                                   {}});
}
