// The timed wait of start-up: pumps messages until the time runs out, a click or a key
// breaks it, or the message loop ends. No bus cycle and no drawing happen meanwhile.
#pragma once

#include <functional>

#include "platform/win_types.h"

// How a loop takes its messages.
struct MessagePump {
  // Whether a message waits.
  std::function<bool()> waiting;
  // Takes one message and dispatches it; false for WM_QUIT. `taken` is the message.
  std::function<bool(MSG& taken)> pump;
  // The idle work after the messages of one round; may be empty.
  std::function<void()> idle;
};

// 1 when `seconds` ran out, 0 when WM_LBUTTONDOWN, WM_RBUTTONDOWN or WM_KEYDOWN was
// pumped or the loop ended (its WM_QUIT is posted again for the loop that follows).
int WaitOrAbortWith(int seconds, const MessagePump& pump);
