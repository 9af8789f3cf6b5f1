/*
 * Maps picture bytes through lookup tables to correct their tone, and separately finds the
 * commonest colour along a picture's border. BuildToneTables has to run before ApplyTone with the
 * same autoBrightness choice: without it only table 0 is filled, with it 256 tables, from which
 * ApplyTone picks one per column by the brightness around that column. The entries come from
 * ToneCurve, fed through GammaValue first when brightness is automatic. The tables are one shared
 * global, so a build with other settings changes what the next ApplyTone does.
 */
#include "authoring/tone.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/saturating_int.h"

std::uint8_t g_toneTables[256 * 256];

namespace {

constexpr float kStep = 0.00390625f;  // 1/256
constexpr float kAngleFactor = 0.017453333f;

// The value at x of the polynomial through four points; nothing when two share an x.
bool Lagrange(const float (&xs)[4], const float (&ys)[4], float x, float& out) {
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      // Equal x values would make a divisor below zero; `out` is still unwritten at this point.
      if (xs[i] == xs[j]) return false;
    }
  }
  out = 0.0f;
  for (int i = 0; i < 4; ++i) {
    float term = ys[i];
    // Each term equals ys[i] at xs[i] and zero at the other three points, so the sum passes
    // through all four.
    for (int j = 0; j < 4; ++j) {
      if (j != i) term *= (x - xs[j]) / (xs[i] - xs[j]);
    }
    out += term;
  }
  return true;
}

}  // namespace

int ToneCurve(int a, float level, float contrast) {
  if (contrast == 0.0f) return a;
  const float e = std::clamp((contrast + 100.0f) * 0.45f, 10.0f, 89.0f);
  const int f = static_cast<int>(level * 2.56f);
  const float m = std::clamp(static_cast<float>(f) * kStep, 0.0f, 1.0f);
  const float o = m + kStep;
  // The slope angle at black and white moves against e: above 45 it falls five degrees for each
  // degree of e, below 45 it rises by 0.8. With e = 54 it is 0, so the ends are flat.
  const float t = std::clamp(45.0f + (45.0f - e) * (e > 45.0f ? 5.0f : 0.8f), 0.0f, 89.0f);
  const float c = std::cos(t * kAngleFactor) / 256.0f, s = std::sin(t * kAngleFactor) / 256.0f;
  const float u = std::tan(e * kAngleFactor) / 256.0f + m;
  const float x = static_cast<float>(a) * kStep;
  float y;
  bool ok;
  // Values above the mid level use a cubic towards white, the others one from black. Both pass
  // through (m, m) and (o, u), which joins them at the mid level.
  if (a > f) {
    ok = Lagrange({m, o, 1.0f - c, 1.0f}, {m, u, 1.0f - s, 1.0f}, x, y);
  } else {
    ok = Lagrange({0.0f, m, o, c}, {0.0f, m, u, s}, x, y);
  }
  // A y of 1.0 would give 256, one more than a byte holds, hence the saturating conversion. If two
  // points share an x, as m and 0 do at level 0, the value passes unchanged.
  return ok ? SaturatingInt<std::uint8_t>(y * 256.0f) : a;
}

int GammaValue(int i, double g) {
  return SaturatingInt<std::uint8_t>(std::pow(i * 0.00392156862745098, g) * 255.0);
}

void BuildToneTables(int autoBrightness, int autoContrast, float brightness, float contrast) {
  // Contrast 0 makes ToneCurve return its input, so switching auto contrast off leaves at most the
  // gamma.
  if (!autoContrast) contrast = 0.0f;
  if (!autoBrightness) {
    // More brightness lowers the mid level: 0 gives 37.5, 25 gives 25. `brightness` has no effect
    // when auto brightness is on.
    for (int i = 0; i < 256; ++i) g_toneTables[i] = static_cast<std::uint8_t>(ToneCurve(i, 37.5f - brightness * 0.5f, contrast));
    return;
  }
  for (int k = 0; k < 256; ++k) {
    // Darker tables get a smaller gamma, which lifts the values: k = 0 gives about 0.50 and k = 64
    // about 0.82. From k = 90 on, x is 1 and the gamma is 1.
    double x = k * 0.00390625;
    x = x < 0.35 ? x * 2.857142857142857 : 1.0;
    const double gamma = std::pow(10.0, (x - 1.0) * 0.3);
    for (int i = 0; i < 256; ++i) {
      g_toneTables[k * 256 + i] =
          static_cast<std::uint8_t>(ToneCurve(GammaValue(i, gamma), static_cast<float>(x * 100.0), contrast));
    }
  }
}

int ApplyTone(CImageBuf& picture, int autoBrightness, int autoContrast) {
  if (!autoBrightness && !autoContrast) return 1;
  const int width = picture.width, height = picture.height;
  // A picture one pixel high gives a box of 0 columns and is refused.
  const int a = std::min(height / 2, width);
  if (a <= 0 || height <= 0 || !picture.pixels || picture.bytesPerPixel != 3) return 0;
  std::uint8_t* pixels = picture.pixels;
  const std::size_t bytes = std::size_t(width) * height * 3;
  if (!autoBrightness) {
    for (std::size_t i = 0; i < bytes; ++i) pixels[i] = g_toneTables[pixels[i]];
    return 1;
  }
  // Column averages of each byte, then a box of `a` columns whose edges repeat.
  std::vector<std::int64_t> sums(std::size_t(width) * 3, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + std::size_t(y) * width * 3;
    for (std::size_t i = 0; i < std::size_t(width) * 3; ++i) sums[i] += row[i];
  }
  std::vector<std::int64_t> averages(sums.size());
  for (std::size_t i = 0; i < sums.size(); ++i) averages[i] = sums[i] / height;
  std::vector<int> table(width);
  std::int64_t window[3] = {0, 0, 0};
  const auto column = [&](int j) { return std::clamp(j, 0, width - 1); };
  // The box for column 0 with a = 5 covers columns -2 to 2; those left of the picture count as
  // column 0.
  for (int j = -a / 2; j < -a / 2 + a; ++j) {
    for (int c = 0; c < 3; ++c) window[c] += averages[std::size_t(column(j)) * 3 + c];
  }
  for (int j = 0; j < width; ++j) {
    const std::int64_t g = (77 * window[0] + 150 * window[1] + 29 * window[2]) / height / 256;
    table[j] = static_cast<int>(std::clamp<std::int64_t>(g, 0, 255));
    // Moving from j = 10 to 11 with a = 5 drops column 8 and adds column 13, so the cost per
    // column doesn't depend on the box size.
    const int leaving = column(j - a / 2), entering = column(j - a / 2 + a);
    for (int c = 0; c < 3; ++c) window[c] += averages[std::size_t(entering) * 3 + c] - averages[std::size_t(leaving) * 3 + c];
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = pixels + std::size_t(y) * width * 3;
    for (int j = 0; j < width; ++j, p += 3) {
      // All three bytes use the table of their column. The tables were chosen before any pixel
      // changed, so corrected rows don't affect the choice.
      const std::uint8_t* t = g_toneTables + table[j] * 256;
      p[0] = t[p[0]];
      p[1] = t[p[1]];
      p[2] = t[p[2]];
    }
  }
  return 1;
}

color DominantBorderColour(const CImageBuf& picture, float* share) {
  const int width = picture.width, height = picture.height;
  if (width <= 0 || height <= 0 || !picture.pixels || picture.bytesPerPixel != 3) return {0, 0, 0};
  // The width sets the band for rows and columns alike: 1000 pixels give 20, and 30 give 0.6,
  // raised to 1.
  const int n = std::max(1, static_cast<int>(width * 0.02));
  // Colours per bucket in the order met; counts per colour.
  std::vector<std::vector<std::uint32_t>> buckets(256);
  std::unordered_map<std::uint32_t, std::uint32_t> counts;
  std::uint64_t border = 0;
  for (int y = 0; y < height; ++y) {
    const bool rowInBand = y < n || y >= height - n;
    const std::uint8_t* row = picture.pixels + std::size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      if (!rowInBand && x >= n && x < width - n) {
        // The loop's ++x then lands on the first column of the right band: with width 100 and n =
        // 2, x goes from 2 to 97 and on to 98.
        x = width - n - 1;  // skip the inside of the row
        continue;
      }
      const std::uint8_t* p = row + std::size_t(x) * 3;
      const std::uint32_t v = p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
      // The count is 0 only at the first meeting, so a colour enters its bucket once.
      if (counts[v]++ == 0) buckets[(v / 16) % 256].push_back(v);
      ++border;
    }
  }
  std::uint32_t best = 0, bestCount = 0;
  for (const auto& bucket : buckets) {
    // The head of a chain is the colour added last.
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
      const std::uint32_t count = counts[*it];
      // The strict comparison settles ties by scan order: the lower bucket wins, and within a
      // bucket the colour met last. The result thus doesn't depend on the order of the hash map.
      if (count > bestCount) {
        best = *it;
        bestCount = count;
      }
    }
  }
  if (share && border > 0) *share = static_cast<float>(bestCount) / static_cast<float>(border);
  return {static_cast<std::uint8_t>(best), static_cast<std::uint8_t>(best >> 8), static_cast<std::uint8_t>(best >> 16)};
}
