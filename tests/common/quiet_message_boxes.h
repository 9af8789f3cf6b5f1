// Answers every message box at once with its default button and shows nothing: for runs
// that feed damaged input and would otherwise stop at the first box.
#pragma once

#include "platform/message_box.h"

inline void AnswerMessageBoxesQuietly() {
  static const bool installed = [] {
    SetMessageBoxHandler([](const MessageBoxRequest& box) { return DefaultMessageBoxAnswer(box.flags); });
    return true;
  }();
  (void)installed;
}
