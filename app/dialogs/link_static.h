// The About box's picture: a control that shows a hand cursor and opens its web link
// when clicked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/button.h"

// Starts a program from its argument vector (the program's name first), never through
// a shell; false when it could not be started.
using LinkLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// Starts the program with posix_spawnp and reaps it in the background.
bool SpawnDetached(const std::vector<std::string>& argv);

// A button-like picture, so the picture can be replaced (CButton::SetIcon).
class CLinkStatic : public CButton {
 public:
  CLinkStatic();

  // The address the click opens ("http://..."); empty: the click opens nothing.
  void SetLink(const std::string& link) { link_ = link; }
  const std::string& Link() const { return link_; }
  // Opens the link with the desktop's opener: "xdg-open" and the address, one argument.
  void OpenLink();

  // How the opener is started (tests record the vector instead).
  LinkLauncher launcher = SpawnDetached;

 private:
  std::string link_;
};
