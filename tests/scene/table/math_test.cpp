// Matrix and vector math with the system's angle constants. Results pass through f32
// storage, so comparisons allow for that rounding.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "common/matrix_near.h"
#include "vxq/matrix.h"
#include "vxq/vector3.h"

namespace {

constexpr float kTol = 1e-5f;
// In degrees, about 3.5e-5 radians. It is wider than kTol because angles recovered from rounded
// matrix elements carry more error than the elements themselves.
constexpr float kAngleTol = 2e-3f;

void ExpectVec(const vector3& v, float x, float y, float z, float tol = kTol) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

matrix Euler(float x, float y, float z, vector3 t = {0, 0, 0}) {
  matrix m;
  m.Identity();
  // The translation is set before the angles on purpose, so every matrix built here with an offset
  // also relies on SetEuler leaving column 3 alone.
  m.SetTranslation(t);
  m.SetEuler(x, y, z);
  return m;
}

bool AllFinite(const matrix& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

TEST(Matrix, SetEulerNinetyAboutXTurnsRowTwoAndKeepsTranslation) {
  const matrix m = Euler(90, 0, 0, {1, 2, 3});
  // For a turn about x alone, row 2 is (0, sin x, cos x), which is (0, 1, 0) at 90 degrees.
  ExpectVec(m.GetRow(2), 0, 1, 0, 1e-6f);
  ExpectVec(m.GetColumn(3), 1, 2, 3, 0);
}

TEST(Matrix, SetEulerIsRzRxRy) {
  // Each single-axis rotation moves a unit axis where the right-hand rule says.
  ExpectVec(Euler(0, 0, 90).TransformPoint({1, 0, 0}), 0, 1, 0);
  ExpectVec(Euler(90, 0, 0).TransformPoint({0, 1, 0}), 0, 0, 1);
  ExpectVec(Euler(0, 90, 0).TransformPoint({0, 0, 1}), 1, 0, 0);
  // Order: y first, then x, then z.
  const matrix composed = matrix::Mul(Euler(0, 0, 50), matrix::Mul(Euler(30, 0, 0), Euler(0, 40, 0)));
  // Three different angles are used because rotations do not commute: another order of the factors
  // would give another matrix.
  ExpectMatrixNear(Euler(30, 40, 50), composed, kTol);
}

// The flag is needed because a vector3 cannot say that it is absent. When it is false, GetEuler
// gets a null pointer and reference is ignored.
struct EulerCase {
  vector3 angles;
  bool withReference;
  vector3 reference;
};

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

// The rebuilt matrices are compared, not the angles, since one rotation has many sets of angles.
// (90, 20, 30) without a reference comes back as (90, 90, 320), which is the same rotation.
TEST_P(EulerRoundTrip, AnglesRebuildTheSameRotation) {
  const EulerCase& c = GetParam();
  const matrix m = Euler(c.angles.x, c.angles.y, c.angles.z);
  const vector3 back = m.GetEuler(c.withReference ? &c.reference : nullptr);
  ExpectMatrixNear(Euler(back.x, back.y, back.z), m, 2e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EulerRoundTrip,
                         testing::Values(EulerCase{{30, 40, 50}, false, {}}, EulerCase{{-70, 170, -20}, false, {}},
                                         EulerCase{{90, 20, 30}, false, {}}, EulerCase{{-90, 20, 30}, false, {}},
                                         EulerCase{{90, 20, 30}, true, {90, 15, 0}},
                                         EulerCase{{-90, 20, 30}, true, {-90, 15, 0}},
                                         EulerCase{{30, 40, 50}, true, {150, -140, -130}},
                                         EulerCase{{30, 40, 50}, true, {390, 400, 410}}));

TEST(Matrix, GetEulerReturnsTheAnglesAndTheSolutionNearestTheReference) {
  const matrix m = Euler(30, 40, 50);
  ExpectVec(m.GetEuler(), 30, 40, 50, kAngleTol);
  const vector3 near = {32, 41, 49};
  ExpectVec(m.GetEuler(&near), 30, 40, 50, kAngleTol);
  // The same rotation as (180 - x, y - 180, z - 180).
  const vector3 mirrored = {150, -140, -130};
  // Both sets of angles describe one matrix: 180 - 30 = 150, 40 - 180 = -140 and 50 - 180 = -130.
  // The reference alone decides which is returned.
  ExpectVec(m.GetEuler(&mirrored), 150, -140, -130, kAngleTol);
  // A reference a few turns away gets the angles of its own turn.
  const vector3 turned = {390, 400, 410};
  ExpectVec(m.GetEuler(&turned), 390, 400, 410, kAngleTol);
}

TEST(Matrix, GetEulerAtNinetyWithoutReferenceGivesYNinety) {
  // With x at 90, y and z turn about the same axis and cannot be told apart, so y is fixed at 90
  // and z takes the remainder. 20 + 30 = 50 leaves z = -40, returned as 320.
  const vector3 up = Euler(90, 20, 30).GetEuler();
  EXPECT_FLOAT_EQ(up.x, 90);
  EXPECT_FLOAT_EQ(up.y, 90);
  EXPECT_NEAR(up.z, 50 - 90 + 360, kAngleTol);  // y + z is what the matrix keeps
  // At -90 the difference is what counts: 30 - 20 = 10, and with y fixed at 90, z becomes 100.
  const vector3 down = Euler(-90, 20, 30).GetEuler();
  EXPECT_FLOAT_EQ(down.x, -90);
  EXPECT_FLOAT_EQ(down.y, 90);
  EXPECT_NEAR(down.z, 10 + 90, kAngleTol);  // z - y is what the matrix keeps
}

TEST(Matrix, GetEulerOfAScaledMatrixStaysDefined) {
  for (float x : {90.0f, -90.0f, 80.0f}) {
    matrix m = Euler(x, 10, 20);
    // The scale lifts the element that holds sin x above 1, where an arcsine has no result. Even
    // 80 degrees gets there: 0.985 * 1.05 is about 1.034.
    m.Scale({1.05f, 1.05f, 1.05f});
    const vector3 e = m.GetEuler();
    EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) << x;
  }
  matrix past = Euler(90, 0, 0);
  past.Scale({1.05f, 1.05f, 1.05f});
  EXPECT_FLOAT_EQ(past.GetEuler().x, 90);
}

TEST(Matrix, LookAtAimsColumnOneAtTheTarget) {
  struct Case {
    vector3 eye, target;
  };
  // The last two targets lie straight below and straight above the eye, where the viewing
  // direction has no horizontal part from which to derive a sideways axis.
  const Case cases[] = {
      {{0, 10, 0}, {0, 0, 0}}, {{0, 0, 0}, {3, 4, 5}}, {{1, 2, 3}, {-4, 6, -1}},
      {{0, 0, 10}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 7}},
  };
  for (const Case& c : cases) {
    matrix m;
    m.LookAt(c.eye, c.target, 0);
    const vector3 d = c.target - c.eye;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    ExpectVec(m.GetColumn(1), d.x / len, d.y / len, d.z / len);
    ExpectVec(m.GetColumn(3), c.eye.x, c.eye.y, c.eye.z, 0);
    // A determinant of 1 rules out a mirrored or scaled set of axes, which the check of column 1
    // alone would let through.
    EXPECT_NEAR(m.Determinant(), 1, kTol);
    // When looking straight up or down, the up axis is horizontal and its z is 0, so the check
    // applies only to the other cases.
    if (d.x != 0 || d.y != 0) {
      EXPECT_GT(+m.GetColumn(2).z, 0);  // up stays up
    }
  }
  matrix m;
  m.LookAt({0, 10, 0}, {0, 0, 0}, 0);
  ExpectVec(m.GetColumn(1), 0, -1, 0);
}

TEST(Matrix, LookAtRollTurnsAboutTheViewingDirection) {
  matrix level, rolled;
  level.LookAt({0, 0, 0}, {0, 10, 0}, 0);
  rolled.LookAt({0, 0, 0}, {0, 10, 0}, 90);
  ExpectVec(rolled.GetColumn(1), 0, 1, 0);
  // The view runs along y, and a right-handed quarter turn about y takes the sideways axis from
  // (1, 0, 0) to (0, 0, -1).
  ExpectVec(rolled.GetColumn(0), 0, 0, -1, 1e-6f);
  ExpectVec(level.GetColumn(0), 1, 0, 0, 1e-6f);
}

TEST(Matrix, LookAtWithTheTargetOnTheEyeLooksLevel) {
  matrix m;
  m.LookAt({1, 2, 3}, {1, 2, 3}, 0);
  // With eye and target equal, the direction has length 0 and normalizing it would divide by zero.
  // The expected result is an unturned matrix placed at the eye.
  ASSERT_TRUE(AllFinite(m));
  matrix expected;
  expected.Identity();
  expected.SetTranslation({1, 2, 3});
  ExpectMatrixNear(m, expected, 1e-6f);
}

TEST(Matrix, InvertUndoesTheMatrixAndSingularGivesIdentity) {
  matrix m = Euler(10, 20, 30, {4, -5, 6});
  // Unequal scales make sure a plain transpose, which inverts only pure rotations, would not pass.
  m.Scale({2, 3, 0.5f});
  matrix inverse = m;
  inverse.Invert();
  matrix identity;
  identity.Identity();
  ExpectMatrixNear(matrix::Mul(m, inverse), identity, 1e-5f);
  ExpectMatrixNear(matrix::Mul(inverse, m), identity, 1e-5f);

  matrix singular = Euler(10, 20, 30, {4, -5, 6});
  // A scale of 0 flattens the y column, so the determinant is 0 and no inverse exists. The
  // fallback must match the identity byte for byte, so the translation has to go as well.
  singular.Scale({1, 0, 1});
  singular.Invert();
  EXPECT_EQ(std::memcmp(&singular, &identity, sizeof identity), 0);
}

TEST(Matrix, MulAppliesTheRightMatrixFirst) {
  const matrix a = Euler(0, 0, 90, {1, 2, 3});
  matrix b;
  b.Diagonal(2, 3, 4);
  b.SetTranslation({1, 0, 0});
  const vector3 p = {1, 1, 1};
  const vector3 viaBoth = matrix::Mul(a, b).TransformPoint(p);
  const vector3 stepwise = a.TransformPoint(b.TransformPoint(p));
  ExpectVec(viaBoth, stepwise.x, stepwise.y, stepwise.z);
  // By hand: b takes (1, 1, 1) to (3, 3, 4), the quarter turn about z makes that (-3, 3, 4), and
  // adding (1, 2, 3) gives (-2, 5, 7).
  ExpectVec(stepwise, 1 - 3, 2 + 3, 3 + 4);
  matrix inPlace = a;
  // MulRight changes the matrix itself and also returns the product, so both are compared without
  // tolerance.
  const matrix returned = inPlace.MulRight(b);
  ExpectMatrixNear(inPlace, matrix::Mul(a, b), 0);
  ExpectMatrixNear(returned, inPlace, 0);
}

TEST(Matrix, ScaleMultipliesColumnsAndGetScaleReadsThemBack) {
  matrix m = Euler(10, 20, 30, {7, 8, 9});
  m.Scale({2, 3, 4});
  ExpectVec(m.GetScale(), 2, 3, 4);
  ExpectVec(m.GetColumn(3), 7, 8, 9, 0);
  // Scaling by the reciprocal of the scale just read takes the scale out again and leaves the
  // rotation.
  m.Scale(m.GetScale().Reciprocal());
  ExpectVec(m.GetScale(), 1, 1, 1);
  matrix d;
  d.Diagonal(2, 3, 4);
  EXPECT_FLOAT_EQ(d.Determinant(), 24);
  d.Identity(5);
  EXPECT_FLOAT_EQ(d.Determinant(), 125);
}

TEST(Matrix, LerpBlendsAllTwelveFloatsAndClampsT) {
  matrix a, b;
  // Each element gets a value of its own, so a skipped or swapped element shows up. For i = 11 the
  // blend lies between 11 and 133, at 72.
  for (int i = 0; i < 12; ++i) {
    a.m[i / 4][i % 4] = static_cast<float>(i);
    b.m[i / 4][i % 4] = static_cast<float>(100 + 3 * i);
  }
  const matrix half = matrix::Lerp(0.5f, a, b);
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(half.m[i / 4][i % 4], (i + 100 + 3 * i) / 2.0f);
  // The tolerance is 0 because a t at or outside the ends must return that end exactly, without
  // rounding from the blend.
  ExpectMatrixNear(matrix::Lerp(-1, a, b), a, 0);
  ExpectMatrixNear(matrix::Lerp(0, a, b), a, 0);
  ExpectMatrixNear(matrix::Lerp(1, a, b), b, 0);
  ExpectMatrixNear(matrix::Lerp(2, a, b), b, 0);
}

TEST(Vector3, WrapBringsComponentsIntoTheRange) {
  struct Case {
    float in, out;
  };
  // Whole turns are added or removed until the value fits, and both limits belong to the range:
  // 180 and -180 stay as they are. 540 - 360 = 180, and -545 + 720 = 175.
  const Case cases[] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180},
                        {540, 180},  {-545, 175}, {725, 5},   {0, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(vector3({c.in, c.in, c.in}).Wrap(180).x, c.out) << c.in;
  }
  const vector3 v = {1000, -1000, 5};
  // A limit of 0 leaves the vector unchanged.
  ExpectVec(v.Wrap(0), 1000, -1000, 5, 0);
}

TEST(Vector3, NearestAngle) {
  // The expected angle is a shifted by whole turns to within 180 degrees of the reference: 10 +
  // 720 = 730 is 5 from 725. For 190 and reference 10, both 190 and -170 are 180 away, and -170 is
  // taken.
  struct Case {
    float a, reference, expected;
  };
  const Case cases[] = {
      {10, 725, 730},   {350, -350, -370}, {350, 0, -10},   {-10, 360, 350}, {0, 0, 0},
      {190, 10, -170},  // a tie goes to the lower candidate
      {710, 0, -10},    {-700, 5, 20},     {90, -725, -630},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(NearestAngle(c.a, c.reference), c.expected) << c.a << " near " << c.reference;
  vector3 v = {350, 10, -10};
  // Each component follows its own reference, and the call changes v as well as returning the
  // result.
  const vector3 copy = v.NearestAngles({-350, 725, 360});
  ExpectVec(v, -370, 730, 350, 0);
  ExpectVec(copy, -370, 730, 350, 0);
}

TEST(Vector3, ComponentOperations) {
  const vector3 a = {1, -2, 3};
  EXPECT_FLOAT_EQ(a.SumAbs(), 6);
  ExpectVec(a.Negate(), -1, 2, -3, 0);
  ExpectVec(vector3{1, 0, 0}.Cross({0, 1, 0}), 0, 0, 1, 0);
  ExpectVec(a.Cross({4, 5, 6}), -2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - (-2) * 4, 0);
  ExpectVec(a.Scale(2), 2, -4, 6, 0);
  ExpectVec(a.Divide(4), 0.25f, -0.5f, 0.75f, 0);
  ExpectVec(vector3{2, 4, -8}.Reciprocal(), 0.5f, 0.25f, -0.125f, 0);
  ExpectVec(vector3{0, 4, 0}.Reciprocal(), 1, 0.25f, 1, 0);  // a collapsed column stays as it is
  EXPECT_FLOAT_EQ(vector3({2, -3, 6}).Length(), 7);
  vector3 b = a;
  const vector3 product = b.MulComponents({2, 3, 4});
  ExpectVec(b, 2, -6, 12, 0);
  ExpectVec(product, 2, -6, 12, 0);
}

}  // namespace
