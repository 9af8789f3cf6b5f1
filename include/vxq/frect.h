// A rectangle in fractions of the render surface (0 = left or top edge, 1 = right or
// bottom edge), handed to the render plug-in by pointer.
#pragma once

#pragma pack(push, 1)
struct CFRect {
  float left;
  float top;
  float right;
  float bottom;
};
#pragma pack(pop)
static_assert(sizeof(CFRect) == 16);
