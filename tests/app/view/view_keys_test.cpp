// The view's key table on the current camera, the speed, the overlay's status mode and
// the debug keys.
#include "base/settings.h"
#include "platform/virtual_keys.h"
#include "ui/input_state.h"
#include "view_fixture.h"

namespace {

// Only the message and the key code are set. The window handle, lParam and time stay zero, and the
// tests hand the result straight to OnKeyDown without going through a queue.
MSG KeyDown(std::uint32_t key) {
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  return msg;
}

// Holds Ctrl and Shift as given for one scope.
struct HeldKeys {
  // A false argument actively releases its key, so each scope fixes the state of both keys
  // whatever came before.
  HeldKeys(bool ctrl, bool shift) {
    SetAsyncKeyState(VK_CONTROL, ctrl);
    SetAsyncKeyState(VK_SHIFT, shift);
  }
  // Releases both keys instead of restoring an earlier state, so an inner HeldKeys would also end
  // the hold of an outer one.
  ~HeldKeys() {
    SetAsyncKeyState(VK_CONTROL, false);
    SetAsyncKeyState(VK_SHIFT, false);
  }
};

using ViewKeys = ViewTest;

TEST_F(ViewKeys, FieldOfViewStepsStopAtTheirLimitsAndHomeRecordsAnUndoStep) {
  // Each camera starts half a degree from its limit, so the first press reaches the limit and the
  // second has to hold it there.
  CDskTbl& table = AddDesk({178.5f, 1.5f});
  EXPECT_EQ(view->OnKeyDown(KeyDown(VK_PRIOR)), 1);
  EXPECT_FLOAT_EQ(Fov(table, 0), 179.0f);
  EXPECT_EQ(view->OnKeyDown(KeyDown(VK_PRIOR)), 1);
  EXPECT_FLOAT_EQ(Fov(table, 0), 179.0f) << "Page Up stops at 179";

  table.view.currentCamera = 1;
  view->OnKeyDown(KeyDown(VK_NEXT));
  EXPECT_FLOAT_EQ(Fov(table, 1), 1.0f);
  view->OnKeyDown(KeyDown(VK_NEXT));
  EXPECT_FLOAT_EQ(Fov(table, 1), 1.0f) << "Page Down stops at 1";
  // Checked before Home is pressed: the paging keys post nothing, so the one undo message below
  // can only come from Home.
  EXPECT_TRUE(Posted().empty());

  view->OnKeyDown(KeyDown(VK_HOME));
  EXPECT_FLOAT_EQ(Fov(table, 1), 48.0f);
  EXPECT_EQ(Posted(), std::vector<std::string>{"TRACK.UNDO.SAVE"});
  EXPECT_FLOAT_EQ(Fov(table, 0), 179.0f) << "only the current camera changes";
}

TEST_F(ViewKeys, CameraKeysLeaveAMissingCameraRecordAlone) {
  CDskTbl& table = AddDesk({40.0f});
  // The desk has one camera, record 0, so 1 is the first index past the end and 500 is far beyond
  // it. The keys still return 1, meaning taken.
  for (const std::uint16_t current : {std::uint16_t{1}, std::uint16_t{500}, kNoIndex}) {
    table.view.currentCamera = current;
    for (const std::uint32_t key : {VK_PRIOR, VK_NEXT, VK_HOME}) EXPECT_EQ(view->OnKeyDown(KeyDown(key)), 1);
  }
  EXPECT_FLOAT_EQ(Fov(table, 0), 40.0f);
  EXPECT_TRUE(Posted().empty()) << "no undo step for a change that was not made";

  doc.RemoveAllDesks();  // no current table: the keys are still taken
  EXPECT_EQ(view->OnKeyDown(KeyDown(VK_HOME)), 1);
}

TEST_F(ViewKeys, SpeedKeysDoubleAndHalveWithCtrlOnly) {
  // veloStep is a global that outlives the test. The checks are all EXPECT, which do not leave the
  // function, so the restore at the end is reached even after a failure.
  const float saved = veloStep;
  veloStep = 1.0f;
  view->OnKeyDown(KeyDown(VK_ADD));
  EXPECT_FLOAT_EQ(veloStep, 1.0f) << "without Ctrl";
  {
    // Two doublings take 1 to 2 to 4, and the single halving brings it back to 2.
    HeldKeys ctrl(true, false);
    view->OnKeyDown(KeyDown(VK_ADD));
    view->OnKeyDown(KeyDown(VK_ADD));
    EXPECT_FLOAT_EQ(veloStep, 4.0f);
    view->OnKeyDown(KeyDown(VK_SUBTRACT));
    EXPECT_FLOAT_EQ(veloStep, 2.0f);
  }
  veloStep = saved;
}

TEST_F(ViewKeys, GraveKeyStepsTheStatusModeAndLeavesTheOverlayToTheAccelerator) {
  {
    HeldKeys ctrl(true, false);
    std::vector<std::int32_t> modes;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(view->OnKeyDown(KeyDown(VK_OEM_3)), 1);
      modes.push_back(view->overlayMode);
    }
    EXPECT_EQ(modes, (std::vector<std::int32_t>{1, 2, 0}));
  }
  {
    HeldKeys shift(false, true);
    view->OnKeyDown(KeyDown(VK_OEM_3));
    // From mode 0 the Shift press lands on 2, where a Ctrl press would give 1.
    EXPECT_EQ(view->overlayMode, 2);
  }
  view->overlayMode = 0;
  DrainUiQueue();
  // The main window's accelerator sends 4019 for this key; a second one from the view
  // would switch the overlay straight back.
  EXPECT_EQ(view->OnKeyDown(KeyDown(VK_OEM_3)), 1);
  EXPECT_TRUE(MainWindowCommands().empty());
  EXPECT_EQ(view->showInfo, 0);
  EXPECT_EQ(view->overlayMode, 0);

  EXPECT_EQ(view->OnKeyDown(KeyDown(VK_RETURN)), 1);
  EXPECT_EQ(MainWindowCommands(), std::vector<WPARAM>{205}) << "Enter starts playing forward";
}

TEST_F(ViewKeys, DebugKeysActOnlyWhileEnabledAndWithoutCtrl) {
  CDskTbl& table = AddDesk({40.0f});
  const std::uint8_t saved = keyDebug;
  keyDebug = 0;
  EXPECT_EQ(view->OnKeyDown(KeyDown('R')), 0);
  EXPECT_EQ(view->OnKeyDown(KeyDown('T')), 0);
  keyDebug = 1;
  table.env.rateCheck = 0;
  EXPECT_EQ(view->OnKeyDown(KeyDown('T')), 1);
  // The unary plus hands the macro a temporary value instead of a reference to the field.
  EXPECT_EQ(+table.env.rateCheck, 1);
  EXPECT_EQ(view->OnKeyDown(KeyDown('R')), 1);
  EXPECT_EQ(Posted(), (std::vector<std::string>{"TRACK.UNDO.SAVE", "DATA.RESET"}));
  {
    HeldKeys ctrl(true, false);
    EXPECT_EQ(view->OnKeyDown(KeyDown('T')), 0);
  }
  keyDebug = saved;
}

TEST_F(ViewKeys, TraceModeIsAskedForAndPostedOnOk) {
  HeldKeys both(true, true);
  boxAnswer = IDCANCEL;
  view->OnKeyDown(KeyDown('1'));
  EXPECT_TRUE(Posted().empty());
  boxAnswer = IDOK;
  view->OnKeyDown(KeyDown('0'));
  EXPECT_EQ(Posted(), std::vector<std::string>{"MAIN.TRACE"});
  // The cancelled box counts as well, so there are two. The ASSERT stops the test before a shorter
  // list could be indexed.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Switch On Trace Mode ...\n");
  EXPECT_EQ(boxes[1], "Switch Off Trace Mode ...\n");
}

TEST_F(ViewKeys, KeysAreIgnoredWhileDisabledAndForOtherMessages) {
  AddDesk({40.0f});
  // Home is a key the view takes on key-down, so the 0 here is due to the message type alone.
  MSG up = KeyDown(VK_HOME);
  up.message = WM_KEYUP;
  EXPECT_EQ(view->OnKeyDown(up), 0);
  const std::uint8_t saved = keyEnabl;
  keyEnabl = 0;
  EXPECT_EQ(view->OnKeyDown(KeyDown(VK_HOME)), 0);
  keyEnabl = saved;
  EXPECT_EQ(view->OnKeyDown(KeyDown('Q')), 0);
}

}  // namespace
