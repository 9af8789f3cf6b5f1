// The main window with its scene tree pane, its Scene Options sheet and its languages.
#include <gtest/gtest.h>

#include <wx/app.h>

#include <fstream>
#include <string>

#include "app/language/language.h"
#include "app/main_window/main_wnd_fixture.h"
#include "app/scene_options/nodes_page.h"
#include "app/scene_options/remembered_selection.h"
#include "app/scene_options/scene_desk.h"
#include "app/tree/tree_window.h"
#include "base/settings.h"
#include "bus/stream_slot.h"
#include "common/language_file.h"
#include "platform/program_paths.h"
#include "ui/dialog.h"
#include "ui/key_mapping.h"
#include "ui/menu.h"
#include "ui/property_sheet.h"
#include "xnode/xnode.h"

namespace {

// The main window made with `splitScr` on.
class SplitMainWndTest : public MainWndTest {
 protected:
  // The flag is set in the constructor because the window is made in SetUp, which runs later; the
  // destructor resets the global after TearDown, so other tests get an unsplit window.
  SplitMainWndTest() { splitScr = 1; }
  ~SplitMainWndTest() override { splitScr = 0; }
};

TEST_F(SplitMainWndTest, TheTreePaneSitsBesideTheViewListensOnTheBusAndAnOpenedSceneClearsIt) {
  ASSERT_NE(g_treeWindow, nullptr);
  EXPECT_EQ(frame->splitter.GetPane(0, 0), g_treeWindow);
  EXPECT_EQ(frame->splitter.GetPane(0, 1), g_view);
  EXPECT_EQ(frame->GetActiveView(), g_view);
  EXPECT_NE(g_refreshHiddenHook, nullptr);

  ASSERT_EQ(AddTreeStream(*g_manager), 0);
  bool treeOnBus = false;
  // Slots are looked up by id and may be null. Comparing the stream's address shows that TREE is
  // this pane's own listener, not just some stream of that name.
  for (int id = 0; id < g_manager->slotCount(); ++id) {
    const StreamSlot* slot = g_manager->slotAt(id);
    if (slot && slot->name == "TREE") treeOnBus = slot->stream == &g_treeWindow->listener;
  }
  EXPECT_TRUE(treeOnBus);

  CTreeCtrl& tree = g_treeWindow->GetTreeCtrl();
  // An item is planted first, since an empty tree could not show that opening a file clears it.
  tree.InsertItem("left from the last scene", TVI_ROOT, TVI_LAST);
  ASSERT_NE(tree.GetRootItem(), nullptr);
  // A file of no known kind is still opened far enough to clear the tree, then fails.
  EXPECT_FALSE(g_doc->OnOpenDocument(profile_.Path() + "/notes.txt"));
  EXPECT_EQ(tree.GetRootItem(), nullptr);

  // Destroying the frame must also reset the pane pointer and the hook, both globals that would
  // otherwise outlive the window they serve.
  frame->DestroyWindow();
  PumpFor(50);
  EXPECT_EQ(g_treeWindow, nullptr);
  EXPECT_EQ(g_refreshHiddenHook, nullptr);
}

// The Scene Options sheet opened by command 40020, closed with `answer` once it shows.
class SceneOptionsCommandTest : public MainWndTest {
 protected:
  // Whether the sheet showed.
  bool RunCommand(int answer) {
    shown_ = nullptr;
    // The hook runs as a dialog initialises and keeps the pointer only if the window is a property
    // sheet.
    const int hook = AddInitDialogHook([this](CWnd* window) {
      if (auto* sheet = dynamic_cast<CPropertySheet*>(window)) shown_ = sheet;
    });
    // The answer is queued before the command is sent, because SendMessage does not return until
    // the sheet closes; the sheet's own event loop runs the queued call. If no sheet appeared,
    // `shown_` is null and the call does nothing.
    wxTheApp->CallAfter([this, answer] {
      if (shown_) shown_->SendMessage(WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    });
    frame->SendMessage(WM_COMMAND, ID_SCENE_OPTIONS, 0);
    RemoveInitDialogHook(hook);
    const bool showed = shown_ != nullptr;
    shown_ = nullptr;
    PumpFor(50);
    return showed;
  }
  CPropertySheet* shown_ = nullptr;
};

TEST_F(SceneOptionsCommandTest, TheSheetRunsOnTheCurrentDeskAndOkShowsItsCamerasInTheList) {
  EXPECT_FALSE(Update(ID_SCENE_OPTIONS).m_bEnabled);

  // The remembered selections are globals, so they are set to a known value rather than left as an
  // earlier test had them.
  g_cameraSelection = g_objectSelection = g_nodeSelection = 0xFFFF;
  CDskTbl* desk = scene_desk::MakeDesk().release();
  // Camera indices start at zero, so 2 is the last of the three cameras the list holds after OK.
  desk->view.currentCamera = 2;
  g_doc->desks.emplace_back(desk);
  g_doc->currentDesk = 0;
  EXPECT_TRUE(Update(ID_SCENE_OPTIONS).m_bEnabled);

  ASSERT_TRUE(RunCommand(IDCANCEL));
  EXPECT_EQ(frame->cameraCombo.GetCount(), 1);  // still "No view"

  ASSERT_TRUE(RunCommand(IDOK));
  EXPECT_EQ(frame->cameraCombo.GetCount(), 3);
  EXPECT_EQ(frame->cameraCombo.GetCurSel(), desk->view.currentCamera);
  EXPECT_TRUE(boxes.empty());
}

// The main window of a program whose language file offers German and French.
class LanguageCommandTest : public MainWndTest {
 protected:
  // The language file and the program path must be in place before the base SetUp makes the
  // window. The file sits beside the program path and shares its base name.
  void SetUp() override {
    for (const char* node : {"LANGUAGE", "SYS", "LANG_SRC"}) DB[node].destroy();
    std::ofstream(languageFolder_.Path() + "/VXQVorlex.lng", std::ios::binary) << language_test::kLanguageFile;
    SetProgramPathForTesting(languageFolder_.Path() + "/VXQVorlex");
    MainWndTest::SetUp();
  }
  void TearDown() override {
    MainWndTest::TearDown();
    SetProgramPathForTesting(programPath_);
  }
  std::string BarText(int index) {
    return CMenu::FromMenuBar(frame->GetMenuBar()).GetMenuString(index, MF_BYPOSITION);
  }

  // Read while the fixture is constructed, before SetUp replaces the path, so TearDown can restore
  // the real one.
  std::string programPath_ = ProgramPath();
  TempFolder languageFolder_{"vxq-mainwnd-language-"};
  ScopedEnv locale_{"LC_ALL", "en_US.UTF-8"};
};

TEST_F(LanguageCommandTest, F5AppliesTheStoredLanguageAndTheViewMenuSwitchesIt) {
  EXPECT_EQ(BarText(0), "&File");
  ProfileWriteString("Settings", "Language", "German");
  EXPECT_TRUE(Update(ID_LANGUAGE_REAPPLY).m_bEnabled);
  Command(ID_LANGUAGE_REAPPLY);
  EXPECT_EQ(BarText(0), "&Datei");

  // Opening View adds the language menu, whose commands reach the frame.
  CMenu bar = CMenu::FromMenuBar(frame->GetMenuBar());
  int viewIndex = -1;
  // The menu is found by its German title, since the bar has already been translated at this
  // point.
  for (int i = 0; i < bar.GetMenuItemCount(); ++i) {
    if (bar.GetMenuString(i, MF_BYPOSITION) == "&Ansicht") viewIndex = i;
  }
  ASSERT_GE(viewIndex, 0);
  CMenu view = bar.GetSubMenu(viewIndex);
  // The message is sent by hand because no user opens the menu; the language submenu is then
  // expected as its last item.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view.GetWxMenu()), viewIndex);
  const int items = view.GetMenuItemCount();
  EXPECT_EQ(view.GetMenuString(items - 1, MF_BYPOSITION), "Sprache");
  EXPECT_TRUE(Update(ID_LANGUAGE_FIRST + 1).m_bEnabled);
  Command(ID_LANGUAGE_FIRST + 1);  // English
  EXPECT_EQ(BarText(0), "&File");
}

}  // namespace
