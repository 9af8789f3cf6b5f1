// Plays the user while a modal dialog runs: each step is tried every 20 ms until it
// answers true, then the next one. Steps left when time runs out fail the test, and the
// dialog is cancelled so the test ends.
#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <vector>

#include "platform/clock.h"

class UserScript : public wxTimer {
 public:
  explicit UserScript(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
    deadline_ = TimeMs() + 10000;
    Start(20);
  }
  void Notify() override {
    while (next_ < steps_.size() && steps_[next_]()) ++next_;
    if (next_ == steps_.size()) return Stop();
    if (static_cast<std::int32_t>(TimeMs() - deadline_) < 0) return;
    Stop();
    ADD_FAILURE() << "step " << next_ << " of the user never came true";
    for (wxWindow* window : wxTopLevelWindows) {
      if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    }
  }

 private:
  std::vector<std::function<bool()>> steps_;
  std::size_t next_ = 0;
  std::uint32_t deadline_;
};
