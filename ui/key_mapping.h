// Keyboard and mouse input as the window messages carry it: virtual-key codes from X
// keysyms (the numeric pad keeps codes of its own), the key message's lParam bits, the
// MK_ flags of mouse messages and the packed coordinates.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// The virtual key of an X keysym (the one the key produced, shifted or not), 0 for keys
// without one. Keypad digits (NumLock on) give VK_NUMPAD0..9; the keypad's navigation
// keys (NumLock off) give the navigation codes, as on a keyboard without NumLock.
std::uint32_t VirtualKeyFromKeysym(std::uint32_t keysym);

// True for the keys whose messages carry the extended-key flag (bit 24): the navigation
// block beside the letters, the keypad's Enter and '/', the right Ctrl and Alt.
bool IsExtendedKeysym(std::uint32_t keysym);

// lParam of WM_KEYDOWN / WM_KEYUP / WM_SYSKEY*: repeat count 1, the scan code (the X
// keycode less 8, the kernel's code, which is the PC scan code for the main keys),
// the extended flag, bit 29 while Alt is held, bit 30 set when the key was down before (auto-repeat and every
// key-up), bit 31 set on key-up.
LPARAM KeyMessageLParam(std::uint32_t xKeycode, std::uint32_t keysym, bool keyUp,
                                   bool wasDown, bool altDown = false);

struct MouseState {
  bool left;
  bool right;
  bool middle;
  bool shift;
  bool control;
};

// wParam of the mouse messages.
std::uint32_t MouseKeyFlags(const MouseState& state);
// x in the low 16 bits and y in the high 16 bits, each as a signed 16-bit value.
LPARAM PointLParam(int x, int y);
POINT PointFromLParam(LPARAM lParam);
// wParam of WM_MOUSEWHEEL: MK_ flags low, signed distance high (120 per notch, positive
// away from the user).
WPARAM WheelWParam(std::uint32_t keyFlags, int delta);

// Standard Windows helpers for the packed words.
constexpr std::uint16_t LOWORD(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HIWORD(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(std::uint16_t low, std::uint16_t high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
constexpr LPARAM MAKELPARAM(std::uint16_t low, std::uint16_t high) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}
