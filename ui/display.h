// The display and the GUI toolkit. The toolkit starts only when the first window or
// dialog needs it and a display is there: batch runs and unit tests never start it, and
// the queue, timers and clipboard work without it.
#pragma once


// True when an X display can be opened (DISPLAY names a reachable server).
bool DisplayAvailable();

// Starts the toolkit when it is not running yet. False without a display (with a trace
// line naming `purpose`), or when the toolkit fails to start.
bool EnsureGui(const char* purpose);

namespace display_detail {
// Set while the toolkit runs. The queue's reads ask on every message, so the answer is a
// flag read inline rather than a call.
extern bool toolkitRunning;
}  // namespace display_detail

// True once the toolkit runs.
inline bool GuiStarted() { return display_detail::toolkitRunning; }

// Ends the toolkit (at process exit, after every window is gone).
void ShutdownGui();

// Dispatches the toolkit's waiting events (input becomes queued messages) and its
// pending event handlers; waits up to `timeoutMs` for an event when none waits. Does
// nothing without the toolkit.
void DispatchGuiEvents(int timeoutMs = 0);

struct DisplayFacts {
  int monitors;
  int width;
  int height;
  int bitsPerPixel;
  int refreshHz;
};

// The primary monitor's current mode. A server that reports no mode (Xvfb gives 0 x 0,
// 0 bits, 0 Hz) is described by its screen size and depth. All zero without a display.
DisplayFacts PrimaryDisplayFacts();
