// The main window's own behaviour: window sizes and placement, bars and menu, play
// control with the frame slider and the camera list, status panes.
#include <gtest/gtest.h>

#include <cstring>

#include "common/null_render.h"
#include "app/main_window/main_wnd_fixture.h"
#include "app/view_app.h"
#include "base/settings.h"
#include "bus/bus_fixture.h"
#include "scene/bridge/scene_bridge.h"
#include "ui/dialog.h"
#include "ui/key_mapping.h"
#include "vxq/entry_types.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// A scene with a timeline and two cameras as the document's current desk.
class PlayTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Entry 1 holds one timeline record and entry 2 holds two cameras. `frames` points into the
    // desk's own record, so a test changes the timeline by writing through it, with no copy to
    // store back.
    auto* desk = new CDskTbl();
    ASSERT_EQ(desk->Init(8, 4), 1);
    desk->timelineEntry = desk->Add(1, sizeof(timeline), kEntryTimeline);
    desk->cameraEntry = desk->Add(2, sizeof(camera), kEntryCameras);
    frames = &desk->Records<timeline>(desk->timelineEntry).front();
    *frames = timeline{3.5f, 1, 10, 12};
    std::strcpy(desk->Records<camera>(desk->cameraEntry)[0].name, "Front");
    std::strcpy(desk->Records<camera>(desk->cameraEntry)[1].name, "Side");
    // The second camera is current, so a list that merely selected its first item would fail.
    desk->view.currentCamera = 1;
    g_doc->desks.emplace_back(desk);
    g_doc->currentDesk = 0;
    this->desk = desk;
    g_playState = 0;
  }
  // The play state is a global and is stopped before the window is torn down, so no later test
  // starts with a playing scene.
  void TearDown() override {
    g_playState = 0;
    MainWndTest::TearDown();
  }
  CDskTbl* desk = nullptr;
  timeline* frames = nullptr;
};

// Each size command keeps the window's centre: {300, 200, 700, 600} is centred on (500, 400), so
// 640 x 480 gives {180, 160, 820, 640}. In the last case the centre would put the top at 250 - 300
// = -50, but it is held at -1, and the right edge is pulled back to the screen's.
TEST_F(MainWndTest, WindowSizesKeepTheCentreAndStayOnTheScreen) {
  const DisplayFacts screen = PrimaryDisplayFacts();
  // With at least 1000 pixels of width, the 800-wide window held at the right edge still has its
  // left edge on the screen.
  ASSERT_GE(screen.width, 1000);
  const struct {
    RECT start;
    unsigned command;
    RECT expected;
  } cases[] = {
      {{440, 300, 840, 700}, ID_WINDOW_SIZE_400, {440, 350, 840, 650}},
      {{300, 200, 700, 600}, ID_WINDOW_SIZE_640, {180, 160, 820, 640}},
      // Past the right edge: moved back so the right edge is the screen's.
      {{screen.width - 300, 100, screen.width, 400}, ID_WINDOW_SIZE_800,
       {screen.width - 800, -1, screen.width, 599}},
  };
  for (const auto& c : cases) {
    frame->MoveWindow(c.start, true);
    PumpFor(100);
    Command(c.command);
    PumpFor(100);
    const RECT got = frame->GetWindowRect();
    EXPECT_EQ(got.left, c.expected.left) << c.command;
    EXPECT_EQ(got.top, c.expected.top) << c.command;
    EXPECT_EQ(got.right, c.expected.right) << c.command;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.command;
  }
}

// FrameRectForView takes the wanted client area of the view and returns the outer rectangle of the
// frame, so moving the frame there must put the view's client area exactly on `wanted`.
TEST_F(MainWndTest, FrameRectForViewPutsTheViewsClientAreaOnTheRectangle) {
  const RECT wanted{200, 150, 200 + 640, 150 + 480};
  frame->MoveWindow(frame->FrameRectForView(wanted), true);
  PumpFor(200);
  const RECT client = g_view->GetClientRect();
  const POINT origin = g_view->ClientToScreen({0, 0});
  EXPECT_EQ(origin.x, wanted.left);
  EXPECT_EQ(origin.y, wanted.top);
  EXPECT_EQ(Width(client), 640);
  EXPECT_EQ(Height(client), 480);
}

TEST_F(MainWndTest, BarCommandsToggleTheirBarAndTheMenuAndTheItemsShowIt) {
  // The order must follow the command ids, because the loop finds each bar by its distance from
  // ID_VIEW_STATUS_BAR.
  CWnd* bars[] = {&frame->statusBar, &frame->mainToolBar, &frame->playToolBar, &frame->frameBar};
  for (unsigned id = ID_VIEW_STATUS_BAR; id <= ID_VIEW_FRAME_BAR; ++id) {
    CWnd* bar = bars[id - ID_VIEW_STATUS_BAR];
    ASSERT_TRUE(bar->IsWindowVisible()) << id;
    EXPECT_EQ(Update(id).m_nCheck, 1) << id;
    Command(id);
    EXPECT_FALSE(bar->IsWindowVisible()) << id;
    EXPECT_EQ(Update(id).m_nCheck, 0) << id;
    if (id == ID_VIEW_FRAME_BAR) {
      EXPECT_EQ(barFram, 0);
    }
    Command(id);
    EXPECT_TRUE(bar->IsWindowVisible()) << id;
    if (id == ID_VIEW_FRAME_BAR) {
      EXPECT_EQ(barFram, 1);
    }
  }
  ASSERT_NE(frame->GetMenuBar(), nullptr);
  Command(ID_VIEW_MENU_BAR);
  EXPECT_EQ(frame->GetMenuBar(), nullptr);
  EXPECT_EQ(Update(ID_VIEW_MENU_BAR).m_nCheck, 0);
  EXPECT_EQ(barMenu, 0);
  Command(ID_VIEW_MENU_BAR);
  // The second toggle must bring back the same menu object that the frame kept while the bar was
  // hidden.
  EXPECT_EQ(frame->GetMenuBar(), frame->menu);
  EXPECT_EQ(barMenu, 1);
}

TEST_F(MainWndTest, PluginButtonsAndTheNetControlCommandGoToTheBus) {
  // A bus of the test's own, ended while its listener lives.
  delete g_manager;
  g_manager = new VXQManager();
  RecordingStream listener;
  ASSERT_EQ(g_manager->addStream("LISTEN", &listener, "test"), 0);
  Command(33012);
  Command(ID_NET_CONTROL);
  g_manager->handleMessage();
  ASSERT_EQ(listener.received.size(), 2u);
  EXPECT_EQ(listener.received[0].path, "MAIN.BUTTON");
  // The payload is the command id as a little-endian 32-bit integer: 33012 is 0x80F4, hence F4 80
  // 00 00.
  EXPECT_EQ(listener.received[0].payload, (std::vector<std::uint8_t>{0xF4, 0x80, 0, 0}));
  EXPECT_EQ(listener.received[1].path, "NETCTRL.RUN");
  // A string travels as a length byte followed by its characters, with no terminator: 6, then
  // BOTTOM.
  EXPECT_EQ(listener.received[1].payload, (std::vector<std::uint8_t>{6, 'B', 'O', 'T', 'T', 'O', 'M'}));
  // The bus is deleted before `listener` leaves scope, and the pointer is nulled so that the
  // deletion in TearDown has nothing left to free.
  delete g_manager;
  g_manager = nullptr;
}

TEST_F(MainWndTest, TwainAndSceneOptionsWithoutADeskAreDisabledAndLanguagesEnabled) {
  for (unsigned id : {ID_SCENE_OPTIONS, ID_SELECT_SOURCE, ID_ACQUIRE}) {
    CCmdUI ui(id);
    // Following the MFC convention, `true` disables a command that no handler answers, so the
    // languages being enabled below means the frame does handle them.
    ui.DoUpdate(frame, true);
    EXPECT_FALSE(ui.m_bEnabled) << id;
  }
  for (unsigned id : {ID_LANGUAGE_REAPPLY, ID_LANGUAGE_FIRST}) {
    CCmdUI ui(id);
    ui.DoUpdate(frame, true);
    EXPECT_TRUE(ui.m_bEnabled) << id;
  }
}

TEST_F(MainWndTest, StatusTextShowsOnlyWithAValidWindowedRenderer) {
  frame->SetStatusText(1, "without renderer");
  EXPECT_NE(frame->statusBar.GetPaneText(1), "without renderer");
  struct ValidRender : NullRender {
    int IsValid() override { return 1; }
  } valid;
  g_render = &valid;
  frame->SetStatusText(1, "drawn");
  EXPECT_EQ(frame->statusBar.GetPaneText(1), "drawn");
  // `valid` is a local, so the global must be cleared before the test returns and TearDown
  // destroys the window.
  g_render = nullptr;

  frame->MoveWindow(RECT{100, 100, 740, 580}, true);
  PumpFor(100);
  frame->ShowWindowSize();
  // The pane gives the outer size of the frame, 740 - 100 by 580 - 100, not the client area of the
  // view.
  EXPECT_EQ(frame->statusBar.GetPaneText(0), " 640 x 480");
}

TEST_F(PlayTest, PlayCommandsMoveTheFrameAndSwitchThePlayState) {
  // Steps move by one whole frame and keep the fraction, while the seeks land on the timeline's
  // bounds, 1 and 10. ID_PLAY_FORWARD starts a stopped scene but stops one playing in either
  // direction; ID_PLAY_AUTO starts only a stopped scene and leaves a playing one as it is.
  const struct {
    int playBefore;
    unsigned command;
    float frame;
    int playAfter;
  } cases[] = {
      {0, ID_PLAY_NEXT, 4.5f, 0},         {0, ID_PLAY_PREVIOUS, 2.5f, 0},  {0, ID_PLAY_SEEK_START, 1.0f, 0},
      {0, ID_PLAY_SEEK_END, 10.0f, 0},    {0, ID_PLAY_FORWARD, 3.5f, 1},   {1, ID_PLAY_FORWARD, 3.5f, 0},
      {0, ID_PLAY_REWIND, 3.5f, -1},      {-1, ID_PLAY_FORWARD, 3.5f, 0},  {-1, ID_PLAY_STOP, 3.5f, 0},
      {0, ID_PLAY_AUTO, 3.5f, 1},         {1, ID_PLAY_AUTO, 3.5f, 1},      {-1, ID_PLAY_AUTO, 3.5f, -1},
  };
  for (const auto& c : cases) {
    frames->frame = 3.5f;
    g_playState = c.playBefore;
    g_view->isChanged = 0;
    Command(c.command);
    EXPECT_FLOAT_EQ(frames->frame, c.frame) << c.command << " from " << c.playBefore;
    EXPECT_EQ(g_playState, c.playAfter) << c.command << " from " << c.playBefore;
    // ID_PLAY_AUTO on a scene already playing changes nothing, so no redraw is demanded of it.
    if (c.command != ID_PLAY_AUTO || c.playBefore == 0) {
      EXPECT_EQ(g_view->isChanged, 1) << c.command;
    }
  }
}

TEST_F(PlayTest, PlayItemsShowTheStateAndStepOnlyWhileStopped) {
  g_playState = 1;
  EXPECT_EQ(Update(ID_PLAY_FORWARD).m_nCheck, 1);
  EXPECT_EQ(Update(ID_PLAY_STOP).m_nCheck, 0);
  EXPECT_FALSE(Update(ID_PLAY_NEXT).m_bEnabled);
  g_playState = -1;
  EXPECT_EQ(Update(ID_PLAY_REWIND).m_nCheck, 1);
  g_playState = 0;
  EXPECT_EQ(Update(ID_PLAY_STOP).m_nCheck, 1);
  EXPECT_TRUE(Update(ID_PLAY_NEXT).m_bEnabled);
}

TEST_F(PlayTest, SliderFollowsTheFrameAndMovesItWhileStopped) {
  // The range ends at 12, yet the position wraps at the timeline's last frame, 10: 23.25 becomes
  // 23, and 23 modulo 10 is 3.
  frames->frame = 23.25f;
  frame->UpdateFrameSlider();
  EXPECT_EQ(frame->frameSlider.GetRangeMin(), 0);
  EXPECT_EQ(frame->frameSlider.GetRangeMax(), 12);
  EXPECT_EQ(frame->frameSlider.GetPos(), 3);

  frame->frameSlider.SetPos(7);
  // SetPos only moves the thumb; the scroll message sent to the bar is what carries the position
  // to the frame.
  frame->frameBar.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 7), 0);
  EXPECT_FLOAT_EQ(frames->frame, 7.0f);
  g_playState = 1;
  frame->frameSlider.SetPos(9);
  frame->frameBar.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 9), 0);
  EXPECT_FLOAT_EQ(frames->frame, 7.0f) << "a playing scene keeps its frame";

  // A timeline of one frame.
  *frames = timeline{0.0f, 0, 0, 1};
  // The last frame is 0 here and cannot serve as a divisor, so the slider must stay at 0 instead
  // of wrapping.
  frame->UpdateFrameSlider();
  EXPECT_EQ(frame->frameSlider.GetPos(), 0);
}

TEST_F(PlayTest, CameraListNamesTheCamerasAndItsChoiceBecomesCurrent) {
  frame->UpdateCameraList();
  ASSERT_EQ(frame->cameraCombo.GetCount(), 2);
  EXPECT_EQ(frame->cameraCombo.GetLBText(0), "Front");
  EXPECT_EQ(frame->cameraCombo.GetCurSel(), 1);
  frame->cameraCombo.SetCurSel(0);
  g_view->isChanged = 0;
  // Selecting an item from code sends no notification, so the test sends the list's close-up
  // message itself; the handler then copies the selection to the desk and marks the view changed.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAMERA_COMBO, CBN_CLOSEUP), 0);
  EXPECT_EQ(desk->view.currentCamera, 0);
  EXPECT_EQ(g_view->isChanged, 1);
}

}  // namespace

namespace {

// The client area of the view is centred, not the outer frame. On a 1280 x 1024 screen its origin
// would be (244, 215).
TEST_F(MainWndTest, WithoutASavedPlaceTheViewIsCentredAt792By594) {
  const RECT client = g_view->GetClientRect();
  const POINT origin = g_view->ClientToScreen({0, 0});
  const DisplayFacts screen = PrimaryDisplayFacts();
  EXPECT_EQ(Width(client), 792);
  EXPECT_EQ(Height(client), 594);
  EXPECT_EQ(origin.x, (screen.width - 792) / 2);
  EXPECT_EQ(origin.y, (screen.height - 594) / 2);
}

}  // namespace
