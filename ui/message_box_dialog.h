// The interactive message box: the toolkit's dialog with the box's buttons, icon and
// default button, over its owner window. Without a display it is the display-less form
// (standard error, the trace log, the default button), with a trace line.
#pragma once

#include "platform/message_box.h"

// Returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBoxDialog(const MessageBoxRequest& box);
