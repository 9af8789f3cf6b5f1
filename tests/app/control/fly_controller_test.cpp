// The navigation controller without a display: flights driven by its button operations
// and by movement fed in on the bus, the CONTROL vocabulary, targets, keys and the
// navigation step's inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app/control/controller.h"
#include "common/virtual_slot.h"
#include "control_scene.h"
#include "platform/message_queue.h"

namespace {

// The bases give a test the trace text, a bus and a controller whose current node is Arm, all
// built anew for each test. Tests that loop over cases build a local ControlScene as well, so that
// flight state and changed settings do not carry from one case to the next.
class FlyControllerTest : public BusFixture, public ControlScene {};

// The inherited stream operations fill slots 0 to 5, so Attach must land on 6. A virtual method
// added or moved ahead of one of these shifts the numbers after it and fails here.
TEST_F(FlyControllerTest, OperationsFollowTheBusStreamsSixInSlotOrder) {
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::Attach), 6);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::Update), 7);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::OnLButtonUp), 8);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::OnLButtonDown), 9);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::OnRButtonUp), 10);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::OnRButtonDown), 11);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::OnMouseMove), 12);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::OnMouseWheel), 13);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::OnKeyDown), 14);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::SampleMouse), 15);
  EXPECT_EQ(VirtualSlotAfterDestructor(&IController::IsChanged), 16);
}

TEST_F(FlyControllerTest, AClickStartsAFlightThatTheNextPressEnds) {
  controller->OnLButtonDown();
  Cycle();
  EXPECT_EQ(controller->IsChanged(), 1);
  ASSERT_EQ(Posted(":MAIN.MOUSE.DOWN").size(), 1u);
  // No port is attached, so the position reads 0, 0. The third value tells the press that starts a
  // flight (1) from the press that ends one (0, checked below).
  EXPECT_EQ(MouseReport(Posted(":MAIN.MOUSE.DOWN")[0]), (std::vector<std::int32_t>{0, 0, 1}));

  controller->OnLButtonUp();
  Cycle();
  EXPECT_EQ(controller->flying, 1) << "a release without movement leaves the flight going";
  EXPECT_TRUE(Posted(":TRACK.UNDO.SAVE").empty());

  // The undo step is saved when the flight ends, so the release above posted none and this press
  // posts one.
  controller->OnLButtonDown();
  Cycle();
  EXPECT_EQ(controller->IsChanged(), 0);
  ASSERT_EQ(Posted(":TRACK.UNDO.SAVE").size(), 1u);
  EXPECT_EQ(PayloadValue<std::int32_t>(Posted(":TRACK.UNDO.SAVE")[0], 0), 0);
  EXPECT_EQ(MouseReport(Posted(":MAIN.MOUSE.DOWN").back())[2], 0);
}

TEST_F(FlyControllerTest, APressMoveAndReleaseIsOneFlightWithOneReportPerCycle) {
  controller->OnLButtonDown();
  Cycle();
  // The controller keeps one pending mouse event, so three moves before a cycle give a single MOVE
  // report.
  for (int i = 0; i < 3; ++i) controller->OnMouseMove();
  Cycle();
  // Unlike the plain click, this release follows a movement and therefore ends the flight.
  controller->OnLButtonUp();
  Cycle();
  EXPECT_EQ(controller->flying, 0);
  // The order counts too: the undo step is posted ahead of the UP report.
  EXPECT_EQ(rec->paths(), (std::vector<std::string>{"MAIN.MOUSE.DOWN", "MAIN.MOUSE.MOVE", "TRACK.UNDO.SAVE",
                                                    "MAIN.MOUSE.UP"}));
  EXPECT_EQ(MouseReport(rec->received[0])[2], 1);
  EXPECT_EQ(MouseReport(rec->received[3])[2], 0);
}

TEST_F(FlyControllerTest, TheRightButtonEndsAFlightOrIsReported) {
  controller->OnRButtonDown();
  Cycle();
  controller->OnRButtonUp();
  Cycle();
  EXPECT_EQ(rec->paths(), (std::vector<std::string>{"MAIN.MOUSE.MOVE", "MAIN.MOUSE.DOWN", "MAIN.MOUSE.UP"}));
  // The right button reports 2 both on press and on release, whereas a left release reports 0.
  EXPECT_EQ(MouseReport(rec->received[1])[2], 2);
  EXPECT_EQ(MouseReport(rec->received[2])[2], 2);

  controller->OnLButtonDown();
  // The right press stops the flight at once, without waiting for a cycle, and the single undo
  // step follows as with a left press.
  controller->OnRButtonDown();
  EXPECT_EQ(controller->flying, 0);
  Cycle();
  EXPECT_EQ(Posted(":TRACK.UNDO.SAVE").size(), 1u);
}

TEST_F(FlyControllerTest, MovementFedInTurnsTheCurrentNodeOnlyWhileFlying) {
  Send("CONTROL.DMOV", Payload().vec3(0, 2, 0).vec3(8, 0, 0));
  Cycle();
  EXPECT_TRUE(Posted(":MAIN.CONTROL.DMOV").empty());
  // The unary plus hands the macro a plain value, so it binds no reference to a field inside the
  // table's record.
  EXPECT_EQ(+state(kArm).rotation.z, 0.0f);

  controller->OnLButtonDown();
  Cycle();
  // The filter keeps 95 percent of its old value, so the expected result below needs the value
  // from before this input.
  const float smoothedBefore = controller->smoothed[0];
  Send("CONTROL.DMOV", Payload().vec3(0, 2, 0).vec3(8, 0, 0));
  Cycle();
  // The yaw: the input plus inertia times the filtered input, a sixteenth of it, negated.
  const float smoothed = 0.95f * smoothedBefore + 0.05f * 8.0f;
  // With a filter starting at 0 this gives smoothed = 0.4 and yaw = (8 + 4 * 0.4) * -0.0625 =
  // -0.6.
  const float yaw = (8.0f + 4.0f * smoothed) * -0.0625f;
  const auto dmov = Posted(":MAIN.CONTROL.DMOV");
  // One message in total also shows that the input sent before the flight was dropped: had it
  // waited, the first flying cycle would have posted it.
  ASSERT_EQ(dmov.size(), 1u);
  // The payload is the move vector followed by the turn vector, so offset 4 is the move's y and
  // offset 12 the turn's first value.
  EXPECT_EQ(PayloadValue<float>(dmov[0], 4), 2.0f);
  EXPECT_FLOAT_EQ(PayloadValue<float>(dmov[0], 12), yaw);
  EXPECT_FLOAT_EQ(+state(kArm).rotation.z, yaw);
  EXPECT_NEAR(+state(kArm).position.y, 2.0f, 1e-3f);
  // Hand hangs below Arm, but its own record stays as it was; the controller writes the current
  // node's state.
  EXPECT_EQ(+state(kHand).rotation.z, 0.0f);
}

TEST_F(FlyControllerTest, AMoveOnlyPartlyThereAddsWhatIsWhole) {
  // This payload is 16 bytes of the full 24: the move vector is whole and is added, the turn
  // vector has one float of three and is left out.
  Send("CONTROL.DMOV", Payload().vec3(1, 2, 3).f32(4));
  EXPECT_EQ(controller->moveInput.y, 2.0f);
  EXPECT_EQ(controller->turnInput.x, 0.0f);
  Send("CONTROL.DMOV", Payload().vec3(1, 1, 1).vec3(5, 0, 0));
  // No cycle runs between the two messages, so the inputs add up: 2 + 1 = 3.
  EXPECT_EQ(controller->moveInput.y, 3.0f);
  EXPECT_EQ(controller->turnInput.x, 5.0f);
}

TEST_F(FlyControllerTest, AMoveThatIsNotANumberIsRefusedAndTheNextFlightStaysFinite) {
  // The filter feeds on its own last value, so a single NaN let in here would stay in it for all
  // later cycles. That is why such input has to be stopped on arrival, before it reaches moveInput
  // or turnInput.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Send("CONTROL.DMOV", Payload().vec3(0, nan, 0).vec3(inf, 0, 0));
  EXPECT_EQ(controller->moveInput.y, 0.0f);
  EXPECT_EQ(controller->turnInput.x, 0.0f);

  controller->OnLButtonDown();
  // The same during a flight, where the next cycle would carry the value straight into the node's
  // pose.
  Send("CONTROL.DMOV", Payload().vec3(0, 1, 0).vec3(nan, 0, 0));
  Cycle();
  EXPECT_TRUE(std::isfinite(controller->smoothed[0]));
  EXPECT_TRUE(std::isfinite(+state(kArm).rotation.z));
  EXPECT_TRUE(std::isfinite(+state(kArm).position.y));
}

TEST_F(FlyControllerTest, TheVocabulary) {
  struct Case {
    const char* path;
    Payload payload;
    std::int32_t answer;
    std::function<bool(const IFlyController&)> holds;
  };
  // Send delivers the message but runs no bus cycle, so pendingMouse can still be read before a
  // cycle reports it. An unknown word below CONTROL is answered with BUS_E_PATH, while a path that
  // starts with another name gets 0 and changes nothing. A MODIFY message clears the flag it names
  // and leaves the others at 1.
  const std::vector<Case> cases = {
      {"CONTROL.DOWN", Payload().i32(1), 0, [](auto& c) { return c.flying == 1 && c.pendingMouse == 513; }},
      {"CONTROL.DOWN", Payload().i32(2), 0, [](auto& c) { return c.flying == 0 && c.pendingMouse == 516; }},
      {"CONTROL.DOWN", Payload().i32(3), 0, [](auto& c) { return c.flying == 0 && c.pendingMouse == 513; }},
      {"CONTROL.UP", Payload().i32(2), 0, [](auto& c) { return c.pendingMouse == 517; }},
      {"CONTROL.UP", Payload().i32(1), 0, [](auto& c) { return c.pendingMouse == 0; }},
      {"CONTROL.MODIFY", Payload().i32(512), 0, [](auto& c) { return c.pendingMouse == 512; }},
      {"CONTROL.MODIFY.SHIFT", Payload().i32(0), 0, [](auto& c) { return c.shiftOn == 0 && c.ctrlOn == 1; }},
      {"CONTROL.MODIFY.CTRL", Payload().i32(0), 0, [](auto& c) { return c.ctrlOn == 0 && c.altOn == 1; }},
      {"CONTROL.MODIFY.ALT", Payload().i32(0), 0, [](auto& c) { return c.altOn == 0 && c.shiftOn == 1; }},
      {"CONTROL.MODIFY.META", Payload().i32(0), BUS_E_PATH, [](auto& c) { return c.shiftOn == 1; }},
      {"CONTROL.JUMP", Payload().i32(1), BUS_E_PATH, [](auto& c) { return c.flying == 0; }},
      {"CONTROL.CURSOR.POS", Payload().i32(5).i32(6), 0, [](auto& c) { return c.flying == 0; }},
      {"OTHER.DOWN", Payload().i32(1), 0, [](auto& c) { return c.flying == 0 && c.pendingMouse == 0; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    // A new controller per case, since several cases start a flight or leave an event pending.
    ControlScene scene;
    EXPECT_EQ(scene.Send(test.path, test.payload), test.answer);
    EXPECT_TRUE(test.holds(*scene.controller));
  }
}

TEST_F(FlyControllerTest, AMouseTargetBecomesCurrentAtTheNextFlyingCycle) {
  Send("CONTROL.TARGET.MOUSE", Payload().str("Hand"));
  Cycle();
  EXPECT_EQ(+table().view.currentNode, kArm) << "not flying: the target waits";
  controller->OnLButtonDown();
  Cycle();
  EXPECT_EQ(+table().view.currentNode, kHand);
  // The trace shows the node's name as it was sent.
  EXPECT_NE(trace().find("IFlyController: TARGET.MOUSE=Hand\n"), std::string::npos);
}

// The targets are sent in the reverse of the order in which they are taken, so the result cannot
// come from the order of arrival. A cycle takes one waiting target and clears it, which leaves the
// next one for the following cycle.
TEST_F(FlyControllerTest, WaitingTargetsAreTakenOnePerCycleMouseFirst) {
  Send("CONTROL.TARGET.KEYBOARD", Payload().str("Arm"));
  Send("CONTROL.TARGET.JOYSTICK", Payload().str("<World>"));
  Send("CONTROL.TARGET.MOUSE", Payload().str("Hand"));
  controller->OnLButtonDown();
  std::vector<int> current;
  for (int i = 0; i < 3; ++i) {
    Cycle();
    current.push_back(table().view.currentNode);
  }
  EXPECT_EQ(current, (std::vector<int>{kHand, kWorld, kArm}));
}

// Node 0, the scene's root, is a target like any other (the target fields once used 0
// for "none" and dropped it).
TEST_F(FlyControllerTest, TheRootNodeIsATarget) {
  for (const char* kind : {"MOUSE", "JOYSTICK", "KEYBOARD"}) {
    SCOPED_TRACE(kind);
    ControlScene scene;
    scene.Send(std::string("CONTROL.TARGET.") + kind, Payload().str("<World>"));
    scene.controller->OnLButtonDown();
    scene.Cycle();
    // The scene starts on Arm, index 1, so reading index 0 here proves that the target was taken.
    EXPECT_EQ(+scene.table().view.currentNode, kWorld);
  }
}

TEST_F(FlyControllerTest, OtherTargetsAreCurrentAtOnceAndUnknownNamesAreTraced) {
  // No flight and no cycle are needed: the node is current as soon as the message is delivered.
  Send("CONTROL.TARGET.CAMERA", Payload().str("Hand"));
  EXPECT_EQ(+table().view.currentNode, kHand);
  // Names are compared with their case, so this one finds no node and the current node stays.
  Send("CONTROL.TARGET.CAMERA", Payload().str("hand"));
  EXPECT_EQ(+table().view.currentNode, kHand);
  EXPECT_NE(trace().find("IFlyController: can't find NODE 'hand'\n"), std::string::npos);
}

TEST_F(FlyControllerTest, AnUnusableTableIsLeftAlone) {
  // Without a directory the controller skips the table for messages and cycles alike. The test can
  // still read Arm's record, because state() goes through nodeStateEntry.
  table().directoryEntry = kNoIndex;
  Send("CONTROL.TARGET.CAMERA", Payload().str("Hand"));
  controller->OnLButtonDown();
  Send("CONTROL.DMOV", Payload().vec3(0, 2, 0).vec3(8, 0, 0));
  Cycle();
  EXPECT_EQ(+table().view.currentNode, kArm);
  EXPECT_TRUE(Posted(":MAIN.MOUSE.DOWN").empty());
  EXPECT_TRUE(Posted(":MAIN.CONTROL.DMOV").empty());
  EXPECT_EQ(+state(kArm).position.y, 0.0f);
}

// The key code travels in wParam, and the window is null as for a message posted to the thread.
MSG KeyDown(std::uint32_t key) { return MSG{nullptr, WM_KEYDOWN, key, 0, 0, {0, 0}}; }

TEST_F(FlyControllerTest, KeysSwitchModes) {
  MSG tab = KeyDown(VK_TAB);
  // The mode starts at 1 and steps through three values, wrapping after 2: 2, 0, 1.
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    // An answer of 1 means the controller took the key; 0 leaves it for others.
    EXPECT_EQ(controller->systemMessage(&tab), 1);
    modes.push_back(controller->mode);
  }
  EXPECT_EQ(modes, (std::vector<int>{2, 0, 1}));

  MSG h = KeyDown('H'), l = KeyDown('L'), m = KeyDown('M');
  // The settings are process-wide, so the test compares against their values at the start and
  // assumes no defaults.
  const int horizontal = horMov, local = localMode, visible = mouseVisib;
  EXPECT_EQ(controller->systemMessage(&h), 1);
  EXPECT_EQ(controller->systemMessage(&l), 1);
  EXPECT_EQ(controller->systemMessage(&m), 1);
  EXPECT_EQ(horMov, !horizontal);
  EXPECT_EQ(localMode, !local);
  EXPECT_EQ(mouseVisib, !visible);
  // ShowCursor changes a display count and returns the new one. Taking off the 1 just added gives
  // the count as the M key left it, and the call after it restores that count. The cursor is
  // hidden while the count is below 0.
  EXPECT_LT(ShowCursor(true) - 1, 0) << "hidden";
  ShowCursor(false);
  EXPECT_EQ(controller->systemMessage(&m), 1);
  EXPECT_GE(ShowCursor(true) - 1, 2) << "shown";
  ShowCursor(false);

  MSG other = KeyDown('Q'), up = KeyDown(VK_TAB);
  up.message = WM_KEYUP;
  EXPECT_EQ(controller->systemMessage(&other), 0);
  EXPECT_EQ(controller->systemMessage(&up), 0);
  // This records Ctrl as held, which the controller looks at before it takes a mode key.
  NoteInputTaken(KeyDown(VK_CONTROL));
  EXPECT_EQ(controller->systemMessage(&tab), 0) << "not while Ctrl is held";
  MSG ctrlUp = KeyDown(VK_CONTROL);
  ctrlUp.message = WM_KEYUP;
  // Ctrl goes up again here, so that it does not count as held afterwards.
  NoteInputTaken(ctrlUp);
  // Still the value from the third Tab: the key-up and the Tab under Ctrl changed nothing.
  EXPECT_EQ(controller->mode, 1);
}

TEST_F(FlyControllerTest, HalvingNeverLeavesAFactorAtZero) {
  MSG key = KeyDown(VK_NUMPAD2);
  bool zero = false;
  // From 1.0, about 150 halvings take a float below its smallest value, so 200 steps would reach
  // zero if nothing held the factor up. Each step is checked, not just the last.
  for (int i = 0; i < 200; ++i) {
    controller->systemMessage(&key);
    zero = zero || mouseSens == 0.0f;
  }
  EXPECT_FALSE(zero);
  EXPECT_GT(mouseSens, 0.0f);
}

// Doubling the sensitivity or the inertia over and over once reached infinity, and the
// next flight wrote NaN into the node's pose.
TEST_F(FlyControllerTest, DoublingKeepsTheFactorsAndTheNextFlightFinite) {
  for (std::uint32_t key : {VK_NUMPAD8, VK_NUMPAD6}) {
    SCOPED_TRACE(key);
    ControlScene scene;
    MSG msg = KeyDown(key);
    // From 1.0, 128 doublings already exceed the range of a float, so 200 would end at infinity
    // without an upper bound.
    for (int i = 0; i < 200; ++i) scene.controller->systemMessage(&msg);
    EXPECT_TRUE(std::isfinite(mouseSens) && std::isfinite(inertia));
    scene.controller->OnLButtonDown();
    // Several cycles let the smoothed input build up, so that a large inertia has its effect on
    // the pose.
    for (int i = 0; i < 3; ++i) {
      scene.PointerMovedBy(40, -30);
      scene.Cycle();
    }
    const nodestate& arm = scene.state(kArm);
    EXPECT_TRUE(Finite(arm.position) && Finite(arm.rotation) && Finite(arm.scale));
    // A pose that never changed would be finite as well, so this makes sure the flight really
    // turned the node.
    EXPECT_NE(+arm.rotation.z, 0.0f);
  }
}

TEST_F(FlyControllerTest, ModifierKeysTurnTheMouseIntoScaleOrMove) {
  // 100 pixels give an exponent of 0.2, which makes a scale factor of about 1.221.
  const float e = std::exp(0.2f);
  struct Case {
    std::vector<int> keys;
    vector3 scale;
    vector3 position;
  };
  // Ctrl alone scales x, Shift added to it scales all three axes, and Alt added to it stretches x
  // while shrinking z by the same factor, to about 0.819. Alt alone moves the node instead, 0.2
  // units per pixel, so 100 pixels give 20.
  const std::vector<Case> cases = {
      {{VK_CONTROL}, {e, 1, 1}, {0, 0, 0}},
      {{VK_CONTROL, VK_SHIFT}, {e, e, e}, {0, 0, 0}},
      {{VK_CONTROL, VK_MENU}, {e, 1, 1 / e}, {0, 0, 0}},
      {{VK_MENU}, {1, 1, 1}, {20, 0, 0}},
  };
  for (const Case& test : cases) {
    // The number tells the cases apart in a failure: keys held times ten plus the last key's code,
    // for example 1 * 10 + 17 = 27 for Ctrl alone.
    SCOPED_TRACE(test.keys.size() * 10 + test.keys.back());
    ControlScene scene;
    scene.controller->OnLButtonDown();
    for (int key : test.keys) SetAsyncKeyState(key, true);
    scene.PointerMovedBy(100, 0);
    scene.Cycle();
    for (int key : test.keys) SetAsyncKeyState(key, false);
    const nodestate& arm = scene.state(kArm);
    EXPECT_NEAR(+arm.scale.x, test.scale.x, 1e-5f);
    EXPECT_NEAR(+arm.scale.y, test.scale.y, 1e-5f);
    EXPECT_NEAR(+arm.scale.z, test.scale.z, 1e-5f);
    EXPECT_NEAR(+arm.position.x, test.position.x, 1e-4f);
    EXPECT_EQ(+arm.rotation.z, 0.0f) << "a modifier takes the mouse from the turn";
  }
}

TEST_F(FlyControllerTest, ModifierKeysCanBeSwitchedOff) {
  Send("CONTROL.MODIFY.CTRL", Payload().i32(0));
  controller->OnLButtonDown();
  SetAsyncKeyState(VK_CONTROL, true);
  PointerMovedBy(100, 0);
  Cycle();
  // Compared exactly, because a scale that was not touched carries no rounding.
  EXPECT_EQ(+state(kArm).scale.x, 1.0f);
  EXPECT_NE(+state(kArm).rotation.z, 0.0f) << "the mouse turns as without Ctrl";
}

TEST_F(FlyControllerTest, HorizontalModeKeepsMovingAtTheArrowKeysSpeed) {
  horMov = 1;
  veloStep = 2.0f;
  controller->OnLButtonDown();
  for (int i = 0; i < 2; ++i) {
    // A press adds one veloStep to the speed, so two presses make 2 * 2.0 = 4.
    controller->OnKeyDown(VK_DOWN, 1, 0);
    Cycle();
  }
  EXPECT_EQ(controller->speed, 4.0f);
  // Taken after the keyed cycles, so the difference below is the way covered in one cycle without
  // a key: 4 * 0.25 = 1 unit.
  const float before = state(kArm).position.y;
  Cycle();
  EXPECT_NEAR(state(kArm).position.y - before, 4.0f * 0.25f, 1e-4f);
  EXPECT_EQ(+state(kArm).rotation.x, 0.0f);
  // The speed has no decay of its own in these cycles; Space sets it back to zero.
  controller->OnKeyDown(VK_SPACE, 1, 0);
  EXPECT_EQ(controller->speed, 0.0f);
}

TEST_F(FlyControllerTest, ArrowKeysTurnTheNextCycle) {
  controller->OnLButtonDown();
  controller->OnKeyDown(VK_LEFT, 1, 0);
  controller->OnKeyDown(VK_UP, 1, 0);
  // The keys store a turn that waits for the next cycle. That cycle uses it up and clears it, so
  // one press turns the node once.
  EXPECT_EQ(controller->keyYaw, -10.0f);
  EXPECT_EQ(controller->keyPitch, -5.0f);
  Cycle();
  EXPECT_EQ(controller->keyYaw, 0.0f);
  // Input and yaw have opposite signs, so -10 from the left arrow becomes a positive rotation.
  EXPECT_GT(+state(kArm).rotation.z, 0.0f) << "yawed left";
}

TEST_F(FlyControllerTest, TheWheelPostsPageKeysToTheThread) {
  MSG msg;
  // Empties the queue first, so that messages left by earlier tests are not counted.
  while (PeekMessage(msg, PM_REMOVE)) {
  }
  controller->OnMouseWheel(-120);
  controller->OnMouseWheel(120);
  // A wheel step of zero posts no key, which is why two keys are expected from three calls.
  controller->OnMouseWheel(0);
  std::vector<WPARAM> keys;
  while (PeekMessage(msg, PM_REMOVE)) {
    // A null window marks a message posted to the thread and not to a window.
    if (msg.message == WM_KEYDOWN && msg.hwnd == nullptr) keys.push_back(msg.wParam);
  }
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_PRIOR, VK_NEXT}));
}

TEST_F(FlyControllerTest, NetworkModePostsTheNewPose) {
  netMode = 1;
  controller->OnLButtonDown();
  Send("CONTROL.DMOV", Payload().vec3(0, 2, 0).vec3(8, 0, 0));
  Cycle();
  const auto pose = Posted("NET.DATA.NODE.Arm.POSE");
  ASSERT_EQ(pose.size(), 1u);
  // Position and rotation, two vectors of three floats, make 24 bytes. Offset 4 is position.y, and
  // offset 12 + 8 = 20 is rotation.z.
  ASSERT_EQ(pose[0].payload.size(), 24u);
  EXPECT_EQ(PayloadValue<float>(pose[0], 4), +state(kArm).position.y);
  EXPECT_EQ(PayloadValue<float>(pose[0], 20), +state(kArm).rotation.z);
}

}  // namespace
