// The matrix helpers and a viewport's place on the render surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Render/Direct3D/scene_matrix.h"
#include "Render/Direct3D/viewport_rect.h"

namespace {

// Checks the matrix product, the transform of two consecutive points and the viewport placement
// against numbers worked by hand. Matrix writes its list straight through memory from _11, so the
// list reads as four rows and a short one leaves zeros at the end; it must hold at most 16 values,
// the size of the matrix.
D3DMATRIX Matrix(std::initializer_list<float> values) {
  D3DMATRIX m{};
  float* out = &m._11;
  for (float v : values) *out++ = v;
  return m;
}

TEST(MultiplyMatrix, GivesTheSecondTimesTheFirstEvenInPlace) {
  const D3DMATRIX a = Matrix({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const D3DMATRIX b = Matrix({1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1});
  D3DMATRIX out;
  MultiplyMatrix(out, a, b);
  // Row 1 of b x a = (3, 1, 0, 0) x a = (3, 7, 0, 0); row 3 = (5, 10, 0, 1).
  EXPECT_EQ(out._21, 3);
  EXPECT_EQ(out._22, 7);
  EXPECT_EQ(out._42, 10);
  D3DMATRIX inPlace = a;
  // The output is also the first operand here, so no element may be overwritten while the product
  // still needs it.
  MultiplyMatrix(inPlace, inPlace, b);
  EXPECT_EQ(std::memcmp(&inPlace, &out, sizeof out), 0);
}

TEST(TransformPoint, DividesByWAndRefusesAVanishingOne) {
  struct Case {
    float w44;
    HRESULT result;
  };
  // Before the division x is 2 + 4 = 6 for the first point and 1 + 4 = 5 for the second, and w is
  // w44. A w of 0.00002 still divides; 0.000001 of either sign is refused and leaves both points
  // of out at -7.
  const Case cases[] = {{2.0f, 0}, {0.00002f, 0}, {0.000001f, E_INVALIDARG}, {-0.000001f, E_INVALIDARG}};
  for (const Case& c : cases) {
    const D3DMATRIX m = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, c.w44});
    const float p[6] = {2, 6, 8, 1, 1, 1};
    float out[6] = {-7, -7, -7, -7, -7, -7};
    ASSERT_EQ(TransformPointAndNext(out, p, m), c.result) << c.w44;
    if (c.result == 0) {
      EXPECT_FLOAT_EQ(out[0], 6 / c.w44);
      EXPECT_FLOAT_EQ(out[2], 8 / c.w44);
      EXPECT_FLOAT_EQ(out[3], 5 / c.w44);
    } else {
      for (float v : out) EXPECT_EQ(v, -7);
    }
  }
}

TEST(ViewportFromRect, PlacesTheRectangleWithItsClipVolume) {
  struct Case {
    CFRect rect;
    RECT surface;
    DWORD x, y, width, height;
    float clipY;
  };
  // Rectangles are left, top, right and bottom as fractions of the surface, whose own corner is
  // added. clipY is height over width, 480 / 320 = 1.5 in the first case.
  const Case cases[] = {
      {{0.5f, 0, 1, 1}, {0, 0, 640, 480}, 320, 0, 320, 480, 1.5f},
      {{0, 0, 1, 1}, {10, 20, 170, 140}, 10, 20, 160, 120, 0.75f},
      {{0.25f, 0.5f, 0.25f, 0.5f}, {0, 0, 640, 480}, 160, 240, 1, 1, 1.0f},  // under one pixel: 1
      {{0, 0, 0.001f, 1}, {0, 0, 640, 480}, 0, 0, 1, 480, 480.0f},
  };
  for (const Case& c : cases) {
    const D3DVIEWPORT2 v = ViewportFromRect(c.rect, c.surface);
    EXPECT_EQ(v.dwSize, 44u);
    EXPECT_EQ(v.dwX, c.x);
    EXPECT_EQ(v.dwY, c.y);
    EXPECT_EQ(v.dwWidth, c.width);
    EXPECT_EQ(v.dwHeight, c.height);
    EXPECT_FLOAT_EQ(v.dvClipX, -1.0f);
    EXPECT_FLOAT_EQ(v.dvClipY, c.clipY);
    EXPECT_FLOAT_EQ(v.dvClipWidth, 2.0f);
    EXPECT_FLOAT_EQ(v.dvClipHeight, 2 * c.clipY);
    EXPECT_TRUE(std::isfinite(v.dvClipY));
  }
}

}  // namespace
