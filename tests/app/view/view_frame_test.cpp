// The view's frame without ports: the states that skip it, restore, clear, overlay,
// blit and the frame-time ring; renderer registration, changes asked of every port and
// the undo commands.
#include "app/ports/port.h"
#include "frame_render.h"
#include "platform/clock.h"
#include "view_fixture.h"

namespace {

// Adds a scripted renderer and a clock that moves only when a test changes now, which makes frame
// intervals exact.
class ViewFrame : public ViewTest {
 protected:
  ViewFrame() {
    // The ring is global, so intervals from an earlier test would otherwise enter this one's
    // minimum and sum.
    g_frameTimes = FloatRing();
    SetClockSourceForTesting([this] { return now; });
  }
  // The view belongs to the base class and outlives this class's members, so it must let go of the
  // renderer here. The clock source captures this and has to be removed before the fixture is
  // gone.
  ~ViewFrame() override {
    if (view) view->ReleaseRender();
    SetClockSourceForTesting(nullptr);
  }
  std::uint32_t now = 5000;
  std::unique_ptr<FrameRender> renderer = std::make_unique<FrameRender>();
  // Declared after renderer because it binds to the object that member owns.
  FrameRender& render = *renderer;
};

TEST_F(ViewFrame, AViewThatCannotDrawSkipsTheFrameAndReportsSuccess) {
  view->render = &render;
  render.valid = 0;
  EXPECT_EQ(view->DrawFrame().code, 0);
  EXPECT_EQ(g_viewResult.text, "Bad View Window state for rendering!");
  render.valid = 1;
  render.fullscreen = 1;
  view->active = 0;
  EXPECT_EQ(view->DrawFrame().code, 0);
  EXPECT_TRUE(render.steps.empty());
  view->active = 1;
  EXPECT_EQ(view->DrawFrame().code, 0);
  EXPECT_EQ(render.Count("Blit"), 1) << "full screen and active draws";
}

TEST_F(ViewFrame, TheShownTimeIsTheShortestOfTheLastFourBlitIntervals) {
  view->render = &render;
  // Sets the starting time for the intervals below; the five that follow push anything this draw
  // adds out of the four-place ring.
  view->DrawFrame();
  for (std::uint32_t interval : {40u, 50u, 45u, 60u, 42u}) {
    now += interval;
    view->isChanged = 1;
    ASSERT_EQ(view->DrawFrame().code, 0);
    EXPECT_EQ(view->isChanged, 0);
  }
  // The ring ends up holding 50, 45, 60 and 42. The first interval, 40, was shorter but has
  // already dropped out, so the minimum is 42.
  EXPECT_FLOAT_EQ(view->minFrameTime, 42.0f);
  EXPECT_FLOAT_EQ(g_frameTimes.sum, 50.0f + 45.0f + 60.0f + 42.0f);
  EXPECT_EQ(g_lastFrameTime, now);

  // A failed blit keeps the last good time.
  render.results["Blit"] = kRenderGenericError;
  now += 10;
  const CResult failed = view->DrawFrame();
  EXPECT_EQ(static_cast<std::uint32_t>(failed.code), 0x88762711u);
  // rfind with position 0 tests for a prefix, which leaves the wording after CAUSE open. The
  // middle line is the renderer's own error text.
  EXPECT_EQ(failed.text.rfind("Render Blit failed\ndevice says no\nCAUSE: ", 0), 0u) << failed.text;
  EXPECT_EQ(g_lastFrameTime, now - 10);
}

TEST_F(ViewFrame, WithoutPortsTheSurfaceIsClearedAndTheOverlayWrittenEveryFrame) {
  view->render = &render;
  view->DrawFrame();
  EXPECT_EQ(render.steps, (std::vector<std::string>{"Restore", "ClearRender", "GetDC", "ReleaseDC", "Blit"}));

  render.steps.clear();
  // Unlike a failed blit, a failed restore or clear is not returned as an error: the frame is
  // given up and the code stays 0.
  render.results["Restore"] = -1;
  EXPECT_EQ(view->DrawFrame().code, 0);
  EXPECT_EQ(render.steps, std::vector<std::string>{"Restore"}) << "a surface not restored skips the frame";

  render.steps.clear();
  render.results.clear();
  render.results["ClearRender"] = -1;
  EXPECT_EQ(view->DrawFrame().code, 0);
  EXPECT_EQ(render.Count("Blit"), 0) << "a surface not cleared is not shown";
}

TEST_F(ViewFrame, TheBusRedrawDrawsAFrame) {
  view->render = &render;
  bus.writePath(":SYS.REDRAW");
  bus.handleMessage();
  EXPECT_EQ(render.Count("Blit"), 1);
  // The fixture owns the renderer, so its steps can still be read once the view is destroyed.
  view.reset();
  bus.writePath(":SYS.REDRAW");
  bus.handleMessage();
  EXPECT_EQ(render.Count("Blit"), 1) << "no view, no frame";
}

// A port without a window that counts its set-ups and reports a change when told.
class CountingPort : public CPort {
 public:
  // Notes the table before answering, so a set-up scripted to fail is recorded as well.
  CResult Init(CDskTbl* table) override {
    tables.push_back(table);
    return CResult(initCode);
  }
  int IsChanged() override { return changed; }
  std::vector<CDskTbl*> tables;
  int changed = 0;
  std::int32_t initCode = 0;
};

TEST_F(ViewFrame, EmptyPortPlacesAreSkippedWhenAskingForChangesAndSettingUp) {
  auto* port = new CountingPort;
  view->ports = {nullptr, port, nullptr};  // as after a cut of port 0
  view->isChanged = 0;
  EXPECT_EQ(view->IsChanged(), 0);
  port->changed = 1;
  EXPECT_EQ(view->IsChanged(), 1);

  CDskTbl& table = AddDesk({45.0f});
  // SetRender passes the renderer to the port and calls its Init, stepping over the null places on
  // both sides.
  ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  EXPECT_EQ(port->render, &render);
  EXPECT_EQ(port->tables, std::vector<CDskTbl*>{&table}) << "set up on the document's current table";
  EXPECT_TRUE(boxes.empty()) << "the renderer joined the bus";

  port->initCode = static_cast<std::int32_t>(0x88762713u);
  view->ReleaseRender();
  // Deleting answers -1 because no stream of that name is left after ReleaseRender.
  EXPECT_EQ(bus.deleteStream("RENDER"), -1) << "the renderer left the bus";
  const CResult failed = view->SetRender(&render, nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(failed.code), 0x88762713u);
  EXPECT_EQ(failed.text.rfind("Init Port failed\nCAUSE: ", 0), 0u) << failed.text;
  view->ReleaseRender();

  // The place is emptied, not removed, so the ports after it keep their indexes.
  view->DestroyPort(1);
  EXPECT_EQ(view->ports[1], nullptr);
  view->DestroyPort(7);  // beyond the array: nothing
}

TEST_F(ViewFrame, UndoAndRedoGoToTheTrackStreamAndAskForAFrame) {
  view->isChanged = 0;
  // The paths checked below show that 32706 posts the undo and 32707 the redo, in the order of the
  // calls.
  EXPECT_TRUE(view->OnCmdMsg(32706, 0, nullptr));
  EXPECT_EQ(view->isChanged, 1);
  view->OnCmdMsg(32707, 0, nullptr);
  view->SaveUndo();
  EXPECT_EQ(Posted(), (std::vector<std::string>{"TRACK.UNDO.UNDO", "TRACK.UNDO.REDO", "TRACK.UNDO.SAVE"}));
}

TEST_F(ViewFrame, SmallSizesAreIgnoredAndOthersFollowedByTheRenderer) {
  view->render = &render;
  const auto size = [&](int cx, int cy) {
    // WM_SIZE packs the width into the low 16 bits and the height into the high ones. Both must
    // reach 64 for the renderer to be told.
    view->WindowProc(WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>((cy << 16) | cx));
  };
  size(63, 400);
  size(400, 63);
  EXPECT_TRUE(render.steps.empty());
  size(64, 64);
  EXPECT_EQ(render.steps, (std::vector<std::string>{"OnMove", "OnResize"}));
  view->previewing = 1;
  size(640, 480);
  view->WindowProc(WM_MOVE, 0, 0);
  // The two steps are those of the 64 by 64 resize; neither the later size nor the move added one.
  EXPECT_EQ(render.steps.size(), 2u) << "ignored while printing";
}

TEST_F(ViewFrame, GdiModeNestsAndFlipsOnlyAtTheOutermostLevelInFullScreen) {
  view->render = &render;
  render.fullscreen = 1;
  // The depth runs 1, 2, 1, 0, 0, and the renderer is called only on the way from 0 to 1 and from
  // 1 to 0.
  view->SetGdiMode(1);
  view->SetGdiMode(1);
  EXPECT_EQ(view->gdiDepth, 2u);
  view->SetGdiMode(0);
  view->SetGdiMode(0);
  view->SetGdiMode(0);  // nothing left to leave
  EXPECT_EQ(view->gdiDepth, 0u);
  EXPECT_EQ(render.steps, (std::vector<std::string>{"FlipToGDI(1)", "FlipToGDI(0)"}));

  render.steps.clear();
  view->SetGdiMode(1);
  render.results["FlipToGDI(0)"] = -1;
  view->SetGdiMode(0);
  EXPECT_EQ(view->gdiDepth, 1u) << "a failed flip back keeps the window system's screen";
}

}  // namespace
