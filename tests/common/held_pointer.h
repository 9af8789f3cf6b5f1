// Holds the real pointer down on the middle of a control while a modal loop runs, as a
// user pressing and holding a button would: pressed once the loop runs, released after
// `holdMs`, and `end` called 200 ms after the release. Lives until the loop has ended.
#pragma once

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

#include "platform/win_types.h"

class HeldPointer {
 public:
  HeldPointer(std::function<RECT()> rect, int holdMs, std::function<void()> end) {
    wxTheApp->CallAfter([this, rect = std::move(rect), holdMs] {
      const RECT r = rect();
      wxUIActionSimulator input;
      input.MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      input.MouseDown();
      release_.StartOnce(holdMs);
    });
    release_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      wxUIActionSimulator().MouseUp();
      end_.StartOnce(200);
    });
    end_.Bind(wxEVT_TIMER, [end = std::move(end)](wxTimerEvent&) { end(); });
  }
  HeldPointer(const HeldPointer&) = delete;
  HeldPointer& operator=(const HeldPointer&) = delete;

 private:
  wxTimer release_;
  wxTimer end_;
};
