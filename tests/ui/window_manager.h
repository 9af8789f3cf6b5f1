// A window manager for the window tests that need one: Xvfb runs none, and without one
// nothing is ever minimised or maximised. openbox manages the test's display for the
// lifetime of the object.
#pragma once

#include <sys/types.h>

namespace gui_test {

class TestWindowManager {
 public:
  // Starts openbox and waits until it manages the screen (at most 5 s).
  TestWindowManager();
  // Stops it; its windows go back to the bare screen.
  ~TestWindowManager();
  TestWindowManager(const TestWindowManager&) = delete;
  TestWindowManager& operator=(const TestWindowManager&) = delete;

  bool Running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace gui_test
