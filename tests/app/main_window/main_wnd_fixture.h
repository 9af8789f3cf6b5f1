// The program's main window made the way start-up makes it (document template 128 with
// the program's resources) on a bus, shown, in a private profile, with the boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document/view_doc.h"
#include "app/interactive/render_engine.h"
#include "app/main_window/main_commands.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "bus/vxq_manager.h"
#include "common/scoped_env.h"
#include "common/temp_folder.h"
#include "ui/gui_pump.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "ui/display.h"
#include "ui/doc_template.h"
#include "ui/message_loop.h"
#include "ui/resources.h"
#include "ui/win_app.h"

class MainWndTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    ProfileReload();
    ASSERT_TRUE(resources_.Load(VXQ_RESOURCE_FILE));
    AfxSetResourceFile(&resources_);
    previousBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
    // The program's bus, which the main window's destruction deletes.
    g_manager = new VXQManager();
    app_ = MakeApp();
    app_->AddDocTemplate(new CSingleDocTemplate(
        kMainResource, [] { return new CViewDoc; }, [] { return new CMainWnd; }, [] { return new CViewWnd; }));
    app_->OnFileNew();
    ASSERT_NE(g_mainWnd, nullptr);
    ASSERT_NE(g_view, nullptr);
    frame = g_mainWnd;
    frame->ShowAndPlace(SW_SHOW);
    PumpFor(300);
  }

  void TearDown() override {
    EndUiApp(app_);
    delete g_manager;
    g_manager = nullptr;
    AfxSetResourceFile(nullptr);
    SetMessageBoxHandler(std::move(previousBoxes_));
    ProfileReload();
  }

  // The application the window is made for.
  virtual std::unique_ptr<CWinApp> MakeApp() { return std::make_unique<CWinApp>("Test"); }

  void PumpFor(std::uint32_t ms) { PumpUiFor(*app_, ms); }

  void Command(unsigned id) {
    frame->SendMessage(WM_COMMAND, id, 0);
    PumpFor(50);
  }

  // What the update route answers for command `id`.
  CCmdUI Update(unsigned id) {
    CCmdUI ui(id);
    ui.DoUpdate(frame, false);
    return ui;
  }

  TempFolder profile_{"vxq-mainwnd-"};
  ScopedEnv profileDir_{"VXQ_PROFILE_DIR", profile_.Path().c_str()};
  CResourceFile resources_;
  MessageBoxHandler previousBoxes_;
  std::unique_ptr<CWinApp> app_;
  CMainWnd* frame = nullptr;
  std::vector<std::string> boxes;
};
