#include "platform/message_box.h"

#include <cstdio>
#include <utility>

namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

MessageBoxLogHook& LogHook() {
  static MessageBoxLogHook hook = nullptr;
  return hook;
}

}  // namespace

// Without a display a box cannot wait for an answer: it is reported on standard error
// and in the trace log, and its default button answers.
int ShowMessageBoxWithoutDisplay(const MessageBoxRequest& box) {
  std::string line = box.caption + ": " + box.text;
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  if (MessageBoxLogHook hook = LogHook()) hook(line);
  return DefaultMessageBoxAnswer(box.flags);
}

int DefaultMessageBoxAnswer(unsigned flags) {
  const unsigned defaultButton = flags & 0xF00;
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      return defaultButton == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
    case MB_YESNO:
      return defaultButton == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_YESNOCANCEL:
      if (defaultButton == MB_DEFBUTTON2) return IDNO;
      if (defaultButton == MB_DEFBUTTON3) return IDCANCEL;
      return IDYES;
    default:
      return IDOK;
  }
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
  const MessageBoxRequest box{owner, text, caption, flags};
  // A copy, so a handler that replaces itself while running stays alive until it returns.
  const MessageBoxHandler handler = Handler();
  return handler ? handler(box) : ShowMessageBoxWithoutDisplay(box);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

bool MessageBoxHandlerSet() { return static_cast<bool>(Handler()); }

void SetMessageBoxLogHook(MessageBoxLogHook hook) {
  if (!LogHook()) LogHook() = hook;
}

void ClearMessageBoxLogHook(MessageBoxLogHook hook) {
  if (LogHook() == hook) LogHook() = nullptr;
}
