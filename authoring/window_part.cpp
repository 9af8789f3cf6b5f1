// The window part's side of the plug-in's windows: the dialogs run on the plug-in's
// resources, owned by the window in front.
#include "authoring/window_part.h"

#include "authoring/chooser_view_mode.h"
#include "authoring/image_chooser.h"
#include "authoring/options_dialog.h"
#include "authoring/plugin_resources.h"
#include "ui/display.h"
#include "ui/input_state.h"
#include "ui/message_box_dialog.h"
#include "ui/resources.h"
#include "ui/wnd.h"

namespace {

class ToolkitWindows final : public AuthoringWindows {
 public:
  ChooserAnswer RunImageChooser(const ChooserRequest& request) override {
    // Declared before the chooser, so the plug-in's resources stay selected until the chooser is
    // destroyed.
    ResourceScope scope(PluginResources());
    const unsigned flags =
        (request.multiSelect ? OFN_ALLOWMULTISELECT : 0u) | (request.mustExist ? OFN_FILEMUSTEXIST : 0u);
    CDlgImage chooser(request.open, request.defaultExtension, request.fileName, flags, request.filter, request.hint,
                      CWnd::GetForegroundWindow());
    // Set only when given, since an empty folder differs from none.
    if (request.folder) chooser.m_request.folder = *request.folder;
    chooser.rotation = request.rotation;
    chooser.reverse = request.reverse;
    chooser.preselection = request.preselection;
    ChooserAnswer answer;
    {
      // The inner block ends the view mode right after the dialog closes, while the chooser still
      // exists.
      ChooserViewMode view(chooser, request.viewKey);
      answer.result = static_cast<int>(chooser.DoModal());
    }
    // Filled in after a cancel too, so callers must look at `result` first.
    answer.chosen = chooser.ChosenFiles();
    answer.pathName = chooser.GetPathName();
    answer.filterIndex = chooser.GetFilterIndex();
    answer.rotation = chooser.rotation;
    answer.reverse = chooser.reverse;
    return answer;
  }

  std::intptr_t RunOptionsDialog() override { return ::RunOptionsDialog(CWnd::GetForegroundWindow()); }

  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    CWnd* foreground = CWnd::GetForegroundWindow();
    const MessageBoxRequest box{foreground ? foreground->GetSafeHwnd() : nullptr, text, caption, flags};
    // The toolkit's dialog needs a started GUI and gives way to a handler that has been set. The
    // leading :: reaches the platform's function, which this method's name hides.
    return GuiStarted() && !MessageBoxHandlerSet() ? ShowMessageBoxDialog(box)
                                                   : ::ShowMessageBox(box.owner, box.text, box.caption, box.flags);
  }

  // Without the :: this would call itself without end.
  void BeginWaitCursor() override { ::BeginWaitCursor(); }
  void EndWaitCursor() override { ::EndWaitCursor(); }
};

}  // namespace

// One object serves the whole process, made on the first call; callers must not delete it.
AuthoringWindows* GetAuthoringWindows() {
  static ToolkitWindows windows;
  return &windows;
}
