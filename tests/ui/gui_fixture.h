// A small application for the window tests: a resource file with menu, accelerators and
// strings, a single-document template, and a view that records the messages it gets.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "ui/gui_pump.h"
#include "platform/clock.h"
#include "ui/command_ids.h"
#include "ui/display.h"
#include "ui/doc_template.h"
#include "ui/document.h"
#include "ui/frame_wnd.h"
#include "ui/key_mapping.h"
#include "ui/message_loop.h"
#include "ui/resources.h"
#include "ui/win_app.h"

namespace gui_test {

// Runs a shell command on another thread while this one serves the toolkit's events (the
// clipboard, for one), for at most `timeoutMs`; the command's status.
inline int RunWhilePumping(const std::string& command, std::uint32_t timeoutMs = 10000) {
  // Atomic because the worker sets it while this thread polls it. The plain `status` needs no such
  // care: it is read only after the join.
  std::atomic<bool> done{false};
  int status = -1;
  std::thread worker([&] {
    status = std::system(command.c_str());
    done = true;
  });
  // Unsigned subtraction gives the elapsed time even across a wrap: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  const std::uint32_t start = TimeMs();
  while (!done && TimeMs() - start < timeoutMs) DispatchGuiEvents(5);
  // The lambda holds references to `done` and `status`, so the thread has to end before this
  // function returns.
  worker.join();
  return status;
}

// The text starts right after the opening parenthesis because an XML declaration must be the first
// thing in its file. The string, the menu bar and the accelerators share id 128 with the fixture's
// document template. Tests address the File items by position, separator included, so a new item
// belongs at the end or the tests must follow.
constexpr const char* kResources = R"(<?xml version="1.0"?>
<resource>
  <object class="stringtable">
    <string id="128">Test Frame
Test
</string>
  </object>
  <object class="wxMenuBar" name="128">
    <object class="wxMenu"><label>&amp;File</label>
      <object class="wxMenuItem" name="57600"><label>&amp;New	Ctrl+N</label></object>
      <object class="wxMenuItem" name="40020"><label>Scene Options</label></object>
      <object class="wxMenuItem" name="4000"><label>Status Bar</label><checkable>1</checkable></object>
      <object class="separator"/>
      <object class="wxMenuItem" name="57616"><label>Recent File</label></object>
    </object>
  </object>
  <object class="wxDialog" name="200">
    <title>Values</title>
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="1001"/></object>
      <object class="sizeritem"><object class="wxTextCtrl" name="1002"/></object>
      <object class="sizeritem"><object class="wxStaticText"><label>Scale of the scene</label></object></object>
      <object class="sizeritem"><object class="wxCheckBox" name="1003"><label>Check</label>
        <style>wxCHK_3STATE|wxCHK_ALLOW_3RD_STATE_FOR_USER</style></object></object>
      <object class="sizeritem"><object class="wxRadioButton" name="1004"><label>A</label><style>wxRB_GROUP</style></object></object>
      <object class="sizeritem"><object class="wxRadioButton" name="1005"><label>B</label></object></object>
      <object class="sizeritem"><object class="wxRadioButton" name="1006"><label>C</label></object></object>
      <object class="sizeritem"><object class="wxChoice" name="1007"><content><item>x</item><item>y</item></content></object></object>
      <object class="sizeritem"><object class="wxButton" name="1"><label>OK</label><default>1</default></object></object>
      <object class="sizeritem"><object class="wxButton" name="2"><label>Cancel</label></object></object>
    </object>
  </object>
  <object class="wxPanel" name="300">
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="1101"/></object>
    </object>
  </object>
  <object class="wxPanel" name="301">
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="1201"/></object>
    </object>
  </object>
  <object class="toolbar" name="136">
    <button id="40020"/><separator/><button id="33001"/><button id="32825"/>
  </object>
  <object class="wxBitmap" name="IDB_TEST_BAR">bar.bmp</object>
  <object class="accelerators" name="128">
    <accel id="32825" key="0x77"/>
    <accel id="4008" key="0x0D" flags="ALT"/>
  </object>
</resource>
)";

struct Received {
  std::uint32_t message;
  WPARAM wParam;
};

// Notes a message before the base class handles it, so the record shows arrival order whatever the
// handling does. Every message still goes on to CView.
class RecordingView : public CView {
 public:
  LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    // The key range takes in presses, releases, characters and their WM_SYS forms; the mouse range
    // takes in buttons and the wheel. Moves are left out because their number depends on the
    // pointer's path.
    if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
        (message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL && message != WM_MOUSEMOVE)) {
      received.push_back({message, wParam});
    }
    return CView::WindowProc(message, wParam, lParam);
  }
  void OnDraw(CDC* dc) override {
    // Calling an empty std::function throws, so a test that sets no `draw` gets a view that paints
    // nothing.
    if (draw) draw(dc);
  }
  std::vector<Received> received;
  std::function<void(CDC*)> draw;
};

// Each command handler appends its own id, so `commands` shows which ran and in what order. Item
// 4000 of the menu has no handler here, and the popup test relies on that to find it disabled.
class TestFrame : public CFrameWnd {
 public:
  TestFrame() {
    AddCommand(40020, [this] { commands.push_back(40020); });
    AddCommand(32825, [this] { commands.push_back(32825); });
    AddCommand(4008, [this] { commands.push_back(4008); });
    AddUpdate(32825, [this](CCmdUI* ui) { ui->SetCheck(check32825); });
  }
  // Controls' notifications: WM_COMMAND with a code.
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    // A control's notification has its code in the high word and its id in the low one: 0x030003E9
    // is code 0x0300 from control 1001. Code 0 also marks menu commands, so those are not recorded
    // here.
    if (HIWORD(wParam) != 0) notifications.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  struct Notification {
    unsigned id;
    unsigned code;
    LPARAM control;
  };
  std::vector<unsigned> commands;
  std::vector<Notification> notifications;
  // Read anew at each update of 32825, so a test can change it and have the next update show the
  // new state.
  int check32825 = 0;
};

// Builds a fresh application, frame and view for each test and takes them down again. The resource
// file is written, loaded and registered before the first document is made, because the windows
// are built from it.
class GuiTest : public testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, but gtest still calls TearDown, which therefore has to cope
    // with a null `app_`.
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    folder_ = std::make_unique<TempFolder>("vxq-ui-");
    const std::string path = folder_->Path() + "/test.xrc";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before Load reads it.
    std::ofstream(path) << kResources;
    ASSERT_TRUE(resources_.Load(path));
    AfxSetResourceFile(&resources_);
    app_ = std::make_unique<CWinApp>("Test");
    // These factories decide the real types of the frame and the view; the static_casts below are
    // valid only while they make a TestFrame and a RecordingView.
    app_->AddDocTemplate(new CSingleDocTemplate(
        128, [] { return new CDocument; }, [] { return new TestFrame; },
        [] { return new RecordingView; }));
    app_->OnFileNew();
    ASSERT_NE(app_->m_pMainWnd, nullptr);
    frame_ = static_cast<TestFrame*>(app_->m_pMainWnd);
    view_ = static_cast<RecordingView*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    frame_->MoveWindow(40, 40, 400, 300);
    // Gives the window time to appear and settle at its new place before a test reads its
    // rectangle or sends input.
    PumpFor(300);
  }
  void TearDown() override {
    // A test may have closed the main window already, so it gets WM_CLOSE only while its pointer
    // still names a live window.
    if (app_ && CWnd::FromHandle(app_->m_pMainWnd)) {
      app_->m_pMainWnd->SendMessage(WM_CLOSE);
      PumpFor(100);
    }
    // A frame that refused to close goes now.
    EndUiApp(app_);
    // The registered pointer refers to a member of this fixture, so it is withdrawn before the
    // fixture goes, and after the windows have ended.
    AfxSetResourceFile(nullptr);
  }

  // Runs the application's pump for `ms` milliseconds.
  void PumpFor(std::uint32_t ms) { PumpUiFor(*app_, ms); }

  std::unique_ptr<TempFolder> folder_;
  CResourceFile resources_;
  std::unique_ptr<CWinApp> app_;
  // Both are borrowed pointers, cast from what the application made; they stay null when SetUp
  // skips.
  TestFrame* frame_ = nullptr;
  RecordingView* view_ = nullptr;
};

}  // namespace gui_test
