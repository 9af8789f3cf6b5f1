// The navigation controller with a display: the program's cursors, the cursor following
// the flight and the modes, and a flight of the real pointer over a port's window, the
// pointer wrapping at the port's edge.
#include <gtest/gtest.h>

#include <memory>

#include <wx/cursor.h>

#include "app/control/control_cursors.h"
#include "app/ports/port_3d.h"
#include "control_scene.h"
#include "ui/cursor_resources.h"
#include "ui/gui_fixture.h"

namespace {

// Adds a real port window and a controller attached to it, so that cursor, capture and pointer
// position can be read back from the display.
class FlyGuiTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // A skip or failure in the base SetUp returns here like a normal call, so without this check
    // the code below would go on to create windows.
    if (IsSkipped() || HasFatalFailure()) return;
    port = std::make_unique<C3DPort>();
    ASSERT_TRUE(port->CreateChild(view_, "3DPort_0", RECT{20, 10, 320, 210}));
    scene = std::make_unique<ControlScene>();
    // The scene's constructor attached the controller without a port. This second call gives it
    // the window whose pointer and capture it uses.
    scene->controller->Attach(port.get(), &scene->table());
    PumpFor(100);
  }
  void TearDown() override {
    // The controller was given the port's address, so the scene goes before the port.
    scene.reset();
    port.reset();
    GuiTest::TearDown();
  }

  // Puts the pointer at a point of the port's client area.
  void PointAt(std::int32_t x, std::int32_t y) {
    const POINT screen = port->ClientToScreen(POINT{x, y});
    // The pointer is set in screen coordinates, and the pause lets the display's events come
    // through before a test reads it.
    ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
    PumpFor(20);
  }
  POINT PointerInPort() {
    POINT screen{};
    GetCursorPos(screen);
    return port->ScreenToClient(screen);
  }

  std::unique_ptr<C3DPort> port;
  std::unique_ptr<ControlScene> scene;
};

TEST_F(FlyGuiTest, TheProgramsCursorsLoadByName) {
  // The program's own cursors are registered here, ahead of the lookups by name.
  AddControlCursors();
  const HCURSOR cross = LoadCursor(nullptr, "CUR_CROSS");
  const HCURSOR drag = LoadCursor(nullptr, "CUR_DRAG");
  const HCURSOR leftRight = LoadCursor(nullptr, "CUR_LR");
  for (HCURSOR cursor : {cross, drag, leftRight}) {
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsOk());
  }
  EXPECT_NE(cross, drag);
  EXPECT_NE(drag, leftRight);
  EXPECT_EQ(LoadCursor(nullptr, "CUR_CROSS"), cross) << "made once";
  EXPECT_EQ(LoadCursor(nullptr, "CUR_NONE"), nullptr);
  // Cursor names are matched with their case.
  EXPECT_EQ(LoadCursor(nullptr, "cur_cross"), nullptr);
}

TEST_F(FlyGuiTest, TheCursorFollowsTheFlightAndTheModes) {
  IFlyController& controller = *scene->controller;
  EXPECT_NE(controller.arrowCursor, nullptr);
  EXPECT_EQ(controller.crossCursor, LoadCursor(nullptr, "CUR_CROSS"));
  controller.OnLButtonDown();
  EXPECT_EQ(GetCursor(), controller.crossCursor);
  EXPECT_EQ(GetCapture(), port->GetSafeHwnd());
  localMode = 1;
  controller.UpdateCursor();
  EXPECT_EQ(GetCursor(), controller.dragCursor);
  // localMode is still 1 here, so this also shows that the horizontal mode's cursor wins over the
  // local mode's.
  horMov = 1;
  controller.UpdateCursor();
  EXPECT_EQ(GetCursor(), controller.leftRightCursor);
  // The second press ends the flight, which brings back the arrow and releases the capture.
  controller.OnLButtonDown();
  EXPECT_EQ(GetCursor(), controller.arrowCursor);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FlyGuiTest, CursorMessagesCaptureShowAndPlace) {
  scene->Send("CONTROL.CURSOR.SHAPE", Payload().str("CUR_DRAG"));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, "CUR_DRAG"));
  EXPECT_EQ(GetCapture(), port->GetSafeHwnd());
  // A name that is not one of the program's own falls to the system's cursors.
  scene->Send("CONTROL.CURSOR.SHAPE", Payload().str("HAND"));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  // The shape message took the capture without a flight, so no flight's end will release it.
  ReleaseCapture();

  // The position is in the port's client coordinates, not the screen's.
  scene->Send("CONTROL.CURSOR.POS", Payload().i32(40).i32(30));
  PumpFor(20);
  const POINT at = PointerInPort();
  EXPECT_EQ(at.x, 40);
  EXPECT_EQ(at.y, 30);
}

TEST_F(FlyGuiTest, ADragAcrossThePortsEdgeTurnsTheNodeAndWrapsThePointer) {
  IFlyController& controller = *scene->controller;
  PointAt(50, 100);
  controller.OnLButtonDown();
  scene->Cycle();
  ASSERT_EQ(scene->Posted(":MAIN.MOUSE.DOWN").size(), 1u);
  EXPECT_EQ(MouseReport(scene->Posted(":MAIN.MOUSE.DOWN")[0]), (std::vector<std::int32_t>{50, 100, 1}));

  // 400 pixels to the right in steps, over a port 300 pixels wide.
  std::int32_t moved = 0;
  for (int step = 0; step < 20; ++step) {
    POINT screen{};
    // Read afresh in each step, because the cycle before may have moved the pointer to the other
    // edge.
    GetCursorPos(screen);
    ASSERT_TRUE(SetCursorPos(screen.x + 20, screen.y));
    PumpFor(10);
    controller.OnMouseMove();
    scene->Cycle();
    // The jump at the edge must not count as movement. If it did, one step would show a large
    // opposite dx and the sum would miss 20 * 20 = 400.
    EXPECT_EQ(controller.dx, 20) << "step " << step;
    moved += controller.dx;
  }
  EXPECT_EQ(moved, 400);
  const POINT at = PointerInPort();
  EXPECT_GT(at.x, 0);
  EXPECT_LT(at.x, 300) << "the pointer came back at the left edge";
  EXPECT_EQ(at.y, 100);
  EXPECT_FALSE(scene->Posted(":MAIN.CONTROL.DMOV").empty());
  // Movement to the right gives a negative yaw, the same sign rule as for input from the bus.
  EXPECT_LT(+scene->state(ControlScene::kArm).rotation.z, -1.0f) << "turned to the right";

  // The pointer has moved since the press, so this release ends the flight and saves one undo
  // step.
  controller.OnLButtonUp();
  scene->Cycle();
  EXPECT_EQ(controller.flying, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(scene->Posted(":TRACK.UNDO.SAVE").size(), 1u);
  ASSERT_EQ(scene->Posted(":MAIN.MOUSE.UP").size(), 1u);
  EXPECT_EQ(MouseReport(scene->Posted(":MAIN.MOUSE.UP")[0])[2], 0);
}

}  // namespace
