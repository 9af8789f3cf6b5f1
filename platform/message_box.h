// Message boxes. With a display the GUI installs the interactive form; without one a box
// is written to standard error and the trace log and answers its default button at once.
// Tests install a recorder to see the boxes and choose the answers.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

// Button sets (low nibble), icons, default button.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
// The bits that hold the icon.
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  HWND owner;
  std::string text;
  std::string caption;
  unsigned flags;
};

// Shows a box and returns the button pressed (IDOK, IDCANCEL, IDYES or IDNO).
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags);

// The button a box answers when nobody is asked: the default button of its set.
int DefaultMessageBoxAnswer(unsigned flags);

// The display-less form: the box goes to standard error and the trace log, and its
// default button answers. Handlers that only watch the boxes pass them on to this.
int ShowMessageBoxWithoutDisplay(const MessageBoxRequest& box);

// Replaces how boxes are shown (the GUI's interactive form, or a test's recorder).
// An empty handler restores the display-less form. Returns the handler that was set.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// True while a handler is set.
bool MessageBoxHandlerSet();

// The trace log's echo of display-less boxes. The platform runtime cannot call the trace
// code (that lives above it), so the trace code registers this hook when its module is
// loaded. The first registration holds (the program's, loaded before any plug-in); a
// module withdraws its hook when it is unloaded, which changes nothing unless it was the
// one set. `line` ends in '\n'.
using MessageBoxLogHook = void (*)(const std::string& line);
void SetMessageBoxLogHook(MessageBoxLogHook hook);
void ClearMessageBoxLogHook(MessageBoxLogHook hook);
