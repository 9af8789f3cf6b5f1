// The window part's entry: the whole interactive run on this part's own copy of the
// program's code.
#include <cstdio>

#include "app/interactive/interactive_app.h"
#include "app/startup_steps.h"
#include "app/view_app.h"
#include "app/window_part.h"
#include "platform/message_box.h"
#include "ui/display.h"
#include "ui/message_box_dialog.h"

int VxqRunInteractive(int argc, const char* const* argv) {
  if (!DisplayAvailable()) {
    std::fputs(kNoDisplayText, stderr);
    return kExitUsage;
  }
  // The user answers the boxes, unless somebody watches them already.
  const bool answerBoxes = !MessageBoxHandlerSet();
  if (answerBoxes) SetMessageBoxHandler(ShowMessageBoxDialog);
  int status = kExitFailed;
  {
    CInteractiveApp app;
    status = AfxWinMain(argc, const_cast<char**>(argv));
  }
  if (answerBoxes) SetMessageBoxHandler({});
  return status;
}
