// The zoom buttons of the plug-in loaded from its .dlf: Zoom In and Zoom Out reach the
// program's one user-interface queue as Page Down and Page Up key-downs to the thread;
// Zoom Reset before any scene only redraws. The queue needs no display.
#include <vector>

#include "authoring_fixture.h"
#include "platform/message_queue.h"
#include "platform/virtual_keys.h"
#include "platform/window_messages.h"

namespace {

std::vector<MSG> TakeQueued() {
  std::vector<MSG> out;
  MSG msg{};
  while (PeekMessage(msg, PM_REMOVE)) out.push_back(msg);
  return out;
}

TEST_F(AuthoringTest, ZoomButtonsPostPageKeysToTheThreadAndResetOnlyRedrawsWithoutAScene) {
  LoadPlugin();
  TakeQueued();
  for (int command : {33007, 33008, 33009}) Post(":MAIN.BUTTON", Bytes8().i32(command).text);
  Deliver();

  const std::vector<MSG> queued = TakeQueued();
  const std::uint32_t keys[] = {VK_NEXT, VK_PRIOR};
  ASSERT_EQ(queued.size(), std::size(keys)) << trace();
  for (std::size_t i = 0; i < queued.size(); ++i) {
    EXPECT_EQ(queued[i].hwnd, nullptr) << i;
    EXPECT_EQ(queued[i].message, WM_KEYDOWN) << i;
    EXPECT_EQ(queued[i].wParam, keys[i]) << i;
    EXPECT_EQ(queued[i].lParam, 0) << i;
  }
  EXPECT_EQ(Seen("MAIN.SHOW.WINDOW").size(), 1u);
}

}  // namespace
