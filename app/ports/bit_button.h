// A picture port that behaves as a push button: frame 1 of its picture while pressed,
// and on release its command posted to the window that owns it.
#pragma once

#include <cstdint>
#include <string>

#include "app/ports/bit_port.h"

class CBitButton : public CBitPort {
 public:
  CBitButton();
  ~CBitButton() override;

  // "BitButton '<name>', Pressed(<pressed>), Enabled(<enabled>)".
  void GetStatusText(std::string& text) override;
  // Posts `command` (when not 0) to the parent of the window that owns the button.
  virtual void Fire();

  // Shows the pressed (1) or released (0) frame when the state changes.
  void SetPressed(std::int32_t value);

  std::int32_t command = 0;  // the command id it posts; 0 none
  std::int32_t pressed = 0;
  std::int32_t enabled = 1;

 protected:
  // Press and release while enabled; the release fires.
  void OnLButtonDown();
  void OnLButtonUp();
};
