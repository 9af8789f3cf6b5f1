// Element-wise comparison of matrices and vectors within a tolerance, for the tests of
// the scene's math and of what the runtime computes from it.
#pragma once

#include <gtest/gtest.h>

#include "vxq/matrix.h"
#include "vxq/vector3.h"

inline void ExpectMatrixNear(const matrix& actual, const matrix& expected, float tolerance = 1e-4f) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "element (" << r << ", " << c << ")";
}

inline void ExpectVectorNear(const vector3& actual, const vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
