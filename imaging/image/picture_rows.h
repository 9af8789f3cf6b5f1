// A receiver of a picture's rows as its decoder produces them, top to bottom, so that a
// picture can be scaled into several sizes without ever being held whole.
#pragma once

#include <cstdint>

class CPictureRows {
 public:
  virtual ~CPictureRows() = default;
  // Asked first, with the picture's own size: the least size the receiver needs of it.
  // A decoder that can scale while it decodes (JPEG, by eighths) then delivers the
  // smallest size it can make that is at least that large both ways, and Begin
  // announces that size. The default needs the picture as it is.
  virtual void LeastSize(int32_t width, int32_t height, int32_t* leastWidth, int32_t* leastHeight) {
    *leastWidth = width;
    *leastHeight = height;
  }
  // The picture to come (as delivered, perhaps scaled): width x height pixels of `bytesPerPixel` bytes (`indexed`: one
  // palette index per pixel). False refuses it, and the load stops there.
  virtual bool Begin(int32_t width, int32_t height, int32_t bytesPerPixel, bool indexed) = 0;
  // Source row `row` (width x bytes per pixel bytes), valid during the call only.
  virtual void Take(int32_t row, const uint8_t* pixels) = 0;
};
