/*
 * Passes requests from the program's streams on to the windows, the document and the application
 * object. Each is looked up through its global or accessor at the moment of the call and tested
 * for null, so a request that comes while its target is absent changes nothing. Status texts have
 * two places to go: the main window once it exists, before that the start-up status window.
 */
#include "app/interactive/program_host.h"

#include <cstdlib>

#include "app/document/view_doc.h"
#include "app/interactive/interactive_app.h"
#include "app/interactive/startup_status.h"
#include "app/main_window/main_wnd.h"
#include "app/tree/tree_window.h"
#include "app/view/view_wnd.h"
#include "ui/command_ids.h"
#include "ui/display.h"

namespace {

// The status window shown while a scene loads; it closes with the object.
class LoadingStatusWindow final : public IFileStatusWindow {
 public:
  // The status window is shared: if one is already up, this only replaces its text, and the
  // destructor closes it all the same.
  explicit LoadingStatusWindow(const std::string& text) { OpenStartupStatus(text); }
  ~LoadingStatusWindow() override { CloseStartupStatus(); }
};

}  // namespace

bool ProgramHost::AttachTable(CDskTbl* table) {
  if (!g_doc) return false;
  g_doc->AttachDsk(table);
  return true;
}

void ProgramHost::RedrawView() {
  if (g_view) g_view->Redraw();
}

bool ProgramHost::PostExitCommand() {
  if (!g_mainWnd) return false;
  return g_mainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT);
}

bool ProgramHost::ShowStatusText(const std::string& text) {
  if (g_mainWnd) {
    g_mainWnd->SetStatusText(1, text);
    return true;
  }
  return SetStartupStatus(text);
}

bool ProgramHost::DescribeDisplay(std::string& description, int& width, int& height) {
  const DisplayFacts display = PrimaryDisplayFacts();
  // On failure the three output arguments keep the values the caller gave them.
  if (display.width <= 0 || display.height <= 0) return false;
  const char* name = std::getenv("DISPLAY");
  // The variable may be unset, and a string must not be built from a null pointer.
  description = std::string("X display ") + (name ? name : "");
  width = display.width;
  height = display.height;
  return true;
}

std::unique_ptr<IFileStatusWindow> ProgramHost::OpenStatusWindow(const std::string& text) {
  if (!GuiStarted()) return nullptr;
  return std::make_unique<LoadingStatusWindow>(text);
}

void ProgramHost::ClearSceneTree() {
  if (g_treeWindow) g_treeWindow->ClearTrees();
}

void ProgramHost::RegisterRecentFile(const std::string& file) {
  if (g_doc) g_doc->SetPathName(file, false);
  CInteractiveApp* app = TheInteractiveApp();
  if (!app) return;
  app->AddToRecentFileList(file);
  // Saved with each added file, so the stored list does not depend on an orderly shutdown.
  app->SaveRecentFileList();
}
