// Basic types that the system's interfaces share with the window layer: window handles,
// window-message records and the numeric values of messages, keys and box answers.
// The numbers are the ones the messages carry on the bus, in settings and in language
// files, so they must never change.
#pragma once

#include <cstdint>

#include "platform/virtual_keys.h"
#include "platform/window_messages.h"

using HWND = void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

struct POINT {
  std::int32_t x;
  std::int32_t y;
};

struct SIZE {
  std::int32_t cx;
  std::int32_t cy;
};

// Right and bottom are one past the last pixel.
struct RECT {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

using LRESULT = std::intptr_t;

// One window message as the main loop hands it to the bus streams.
struct MSG {
  HWND hwnd;
  std::uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
  std::uint32_t time;
  POINT pt;
};

constexpr COLORREF MakeColorRef(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
