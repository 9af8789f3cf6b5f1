// Command routing without windows: view -> document -> template -> frame -> application.
#include <gtest/gtest.h>

#include <string>

#include "ui/command_ids.h"
#include "ui/doc_template.h"
#include "ui/document.h"
#include "ui/frame_wnd.h"
#include "ui/win_app.h"

namespace {

// Each handler writes its owner's name here, which shows who took a command. It is cleared before
// each dispatch, so that an old name cannot pass for a new one.
std::string g_handledBy;

class TestApp : public CWinApp {
 public:
  TestApp() {
    AddCommand(100, [] { g_handledBy = "app"; });
    AddCommand(ID_FILE_NEW, [] { g_handledBy = "app-own-new"; });
  }
};

class TestTemplate : public CSingleDocTemplate {
 public:
  TestTemplate() : CSingleDocTemplate(128, nullptr, nullptr, nullptr) {
    AddCommand(101, [] { g_handledBy = "template"; });
  }
};

class TestDoc : public CDocument {
 public:
  TestDoc() {
    // The document is a member of Route, so it must not delete itself when its last view is
    // removed.
    m_bAutoDelete = false;
    AddCommand(102, [] { g_handledBy = "document"; });
    AddCommand(103, [] { g_handledBy = "document"; });
    // 106 has an update handler but no command handler, which shows that an update answer alone
    // keeps an item from being disabled.
    AddUpdate(106, [](CCmdUI* ui) { ui->SetCheck(1); });
  }
};

class TestView : public CView {
 public:
  TestView() {
    AddCommand(103, [] { g_handledBy = "view"; });
    // Disables 107, whose command handler sits in the frame: the view comes earlier on the route,
    // so its answer decides.
    AddUpdate(107, [](CCmdUI* ui) { ui->Enable(false); });
  }
};

class TestFrame : public CFrameWnd {
 public:
  TestFrame() {
    // 102 is also in the document, and 103 in both view and document, so the cases can tell which
    // of two handlers comes first.
    AddCommand(102, [] { g_handledBy = "frame"; });
    AddCommand(104, [] { g_handledBy = "frame"; });
    AddCommandRange(33000, 33999, [](unsigned id) { g_handledBy = "frame-range-" + std::to_string(id); });
    AddCommand(107, [] { g_handledBy = "frame"; });
  }
};

// Joins the five objects into one route. The destructor detaches the view while view and document
// both still exist, since members are destroyed after its body.
struct Route {
  TestApp app;
  TestTemplate docTemplate;
  TestDoc doc;
  TestView view;
  TestFrame frame;
  Route() {
    doc.m_pDocTemplate = &docTemplate;
    doc.AddView(&view);
    frame.SetActiveView(&view, false);
  }
  ~Route() { doc.RemoveView(&view); }
};

}  // namespace

TEST(Routing, CommandsTakeTheFirstHandlerAlongTheRoute) {
  Route route;
  struct Case {
    unsigned id;
    const char* handler;
  };
  const Case cases[] = {
      {103, "view"},       {102, "document"},           {101, "template"},
      {104, "frame"},      {100, "app"},                {33012, "frame-range-33012"},
      {ID_FILE_NEW, "app-own-new"},  // the program's table before the framework's defaults
      {105, ""},
  };
  for (const Case& c : cases) {
    g_handledBy.clear();
    const bool taken = route.frame.OnCmdMsg(c.id, CN_COMMAND, nullptr);
    // An empty name stands for a command that nobody takes, so OnCmdMsg must return false for 105
    // and leave g_handledBy empty.
    EXPECT_EQ(taken, *c.handler != '\0') << c.id;
    EXPECT_EQ(g_handledBy, c.handler) << c.id;
  }
}

TEST(Routing, UpdatesEnableCheckAndDisableUnhandledItems) {
  Route route;
  struct Case {
    unsigned id;
    bool enabled;
    int check;
  };
  const Case cases[] = {
      {103, true, 0},    // handled, no update handler
      {105, false, 0},   // nobody handles it
      {106, true, 1},    // an update handler answers: no auto-disable
      {33500, true, 0},  // range handler
  };
  for (const Case& c : cases) {
    CCmdUI ui(c.id);
    // The second argument asks for items without a handler to be disabled; 105 is the case that
    // shows it.
    ui.DoUpdate(&route.frame, true);
    EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
    EXPECT_EQ(ui.m_nCheck, c.check) << c.id;
  }
  CCmdUI keep(105);
  keep.DoUpdate(&route.frame, false);
  EXPECT_TRUE(keep.m_bEnabled) << "bars that do not auto-disable keep the item";
}

// SendMessage consults the update handlers before the command runs, so 107 is dropped although the
// frame handles it. 104 then proves that the same path does deliver enabled commands.
TEST(Routing, DisabledCommandsFromMenusAndKeysAreIgnored) {
  Route route;
  g_handledBy.clear();
  route.frame.SendMessage(WM_COMMAND, 107, 0);
  EXPECT_EQ(g_handledBy, "") << "the view's update handler disables 107";
  route.frame.SendMessage(WM_COMMAND, 104, 0);
  EXPECT_EQ(g_handledBy, "frame");
}
