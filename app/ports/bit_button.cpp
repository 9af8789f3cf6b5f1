/*
 * Turns a mouse click on a picture port into a posted command. Button down sets the pressed state
 * and its frame; button up clears them and then fires, both just while enabled.
 */
#include "app/ports/bit_button.h"

#include "platform/window_messages.h"

CBitButton::CBitButton() {
  AddMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM) { return OnLButtonDown(), LRESULT{0}; });
  AddMessage(WM_LBUTTONUP, [this](WPARAM, LPARAM) { return OnLButtonUp(), LRESULT{0}; });
}

CBitButton::~CBitButton() = default;

void CBitButton::GetStatusText(std::string& text) {
  if (!IsReady()) {
    text.clear();
    return;
  }
  text = "BitButton '" + name + "', Pressed(" + std::to_string(pressed) + "), Enabled(" + std::to_string(enabled) +
         ")";
}

void CBitButton::Fire() {
  // A child window has no owner, so its parent stands in, and the command goes one level above
  // that window.
  CWnd* owner = GetWindow(GW_OWNER);
  if (!owner) owner = GetParent();
  CWnd* target = owner ? owner->GetParent() : nullptr;
  if (command != 0 && target) target->PostMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void CBitButton::SetPressed(std::int32_t value) {
  if (value == pressed) return;
  pressed = value;
  SetFrame(value != 0 ? 1 : 0);
}

void CBitButton::OnLButtonDown() {
  if (!pressed && enabled) SetPressed(1);
}

void CBitButton::OnLButtonUp() {
  if (pressed && enabled) {
    SetPressed(0);
    Fire();
  }
}
