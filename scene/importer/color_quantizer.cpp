/*
 * Counts pixels in a 15-bit colour histogram, then keeps cutting the box with the largest error in
 * two until enough boxes exist or the worst one cannot be cut, and turns each box's mean into a
 * palette colour. Box 0 collects the axis histograms during counting and is then the whole cube
 * from which the others are cut. Counts accumulate in shared members, so a run needs them zeroed
 * first. QuantizeRgb goes through that sequence for a caller's buffer, while MapToPalette is
 * independent of it and takes any palette.
 */
#include "scene/importer/color_quantizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kChannelMask = ColorQuantizer::kCubeSide - 1;
constexpr uint32_t kColorMask = ColorQuantizer::kColorCount - 1;

uint32_t CellsOf(const ColorBox& box) {
  uint32_t cells = 1;
  for (int a = 0; a < 3; ++a) cells *= uint32_t(box.hi[a] - box.lo[a]);
  return cells;
}

// `to` = `whole` minus `part`, over the used cells of each axis.
void SubtractAxes(const ColorBox& whole, const ColorBox& part, ColorBox& to) {
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < ColorQuantizer::kCubeSide; ++k)
      to.axisHistogram[a][k] = whole.axisHistogram[a][k] - part.axisHistogram[a][k];
}

}  // namespace

ColorQuantizer::ColorQuantizer() : boxes_(kMaxBoxes), histogram_(kColorCount) { Clear(); }

void ColorQuantizer::Clear() {
  std::memset(boxes_.data(), 0, boxes_.size() * sizeof(ColorBox));
  std::fill(histogram_.begin(), histogram_.end(), 0u);
  std::memset(palette_, 0, sizeof palette_);
  pixelCount_ = 0;
}

int ColorQuantizer::Quantize(int n, float scale) {
  CountPixels();
  const int k = BuildBoxes(std::min(n, kMaxBoxes));
  for (int i = 0; i < k; ++i)
    for (int c = 0; c < 3; ++c) {
      // The added 0.5 turns the truncating cast into rounding: at scale 8.225806 a mean of 10
      // gives 82.26, then 82.76, stored as 82. The clamp keeps the value within what a byte holds.
      const float value = std::clamp(scale * boxes_[i].mean[c] + 0.5f, 0.0f, 255.0f);
      palette_[3 * i + c] = uint8_t(value);
    }
  return k;
}

void ColorQuantizer::CountPixels() {
  pixelCount_ = 0;
  Reset();
  ColorBox& whole = boxes_[0];
  uint32_t value;
  while (Next(&value)) {
    // Bits above the 15 colour bits are dropped, since the value indexes the histogram directly.
    value &= kColorMask;
    ++histogram_[value];
    ++whole.axisHistogram[0][value >> 10 & kChannelMask];
    ++whole.axisHistogram[1][value >> 5 & kChannelMask];
    ++whole.axisHistogram[2][value & kChannelMask];
    ++pixelCount_;
  }
}

void ColorQuantizer::ComputeStatistics(ColorBox& box) const {
  // Leaves early because the mean below divides by the count; the box's old mean stays in place.
  if (box.count == 0) {
    box.error = 0;
    return;
  }
  double error = 0;
  for (int a = 0; a < 3; ++a) {
    double s1 = 0, s2 = 0;
    for (int k = box.lo[a]; k < box.hi[a]; ++k) {
      const double h = box.axisHistogram[a][k];
      s1 += k * h;
      s2 += double(k) * k * h;
    }
    const double mean = s1 / box.count;
    box.mean[a] = float(mean);
    // Adds the axis's sum of squared distances from the mean without a second pass. One pixel each
    // in cells 2 and 4 gives s1 = 6, s2 = 20 and mean 3, so 20 - 2 * 9 = 2.
    error += s2 - box.count * mean * mean;
  }
  // Divided by the whole image's count, so that boxes of one image compare directly.
  box.error = float(error / pixelCount_);
}

int ColorQuantizer::BuildBoxes(int n) {
  if (n <= 0) return 0;
  ColorBox& whole = boxes_[0];
  for (int a = 0; a < 3; ++a) {
    whole.lo[a] = 0;
    whole.hi[a] = kCubeSide;
  }
  whole.count = int32_t(pixelCount_);
  // Needed before the first split: SplitBox reads the error and TrySplit the means.
  ComputeStatistics(whole);
  for (int i = 1; i < n; ++i) {
    int worst = 0;
    for (int j = 1; j < i; ++j)
      if (boxes_[j].error > boxes_[worst].error) worst = j;
    // An image with few colours ends here: once the worst box has error 0, no box has any spread
    // left, and i boxes are the result.
    if (!SplitBox(worst, i)) return i;
  }
  return n;
}

bool ColorQuantizer::SplitBox(int b, int newIndex) {
  const ColorBox& box = boxes_[b];
  if (box.error == 0 || box.count == 0) return false;
  // Each axis is tried on copies, so the box itself stays intact until the best pair is known.
  ColorBox halves[3][2];
  int bestAxis = -1;
  float bestScore = 0;
  for (int a = 0; a < 3; ++a) {
    if (!TrySplit(box, a, halves[a][0], halves[a][1])) continue;
    // Both errors share the image's pixel count as divisor, so their sum is the spread left after
    // this cut. The smallest sum wins, the lower axis on ties.
    const float score = halves[a][0].error + halves[a][1].error;
    if (bestAxis < 0 || score < bestScore) {
      bestAxis = a;
      bestScore = score;
    }
  }
  if (bestAxis < 0) return false;
  boxes_[newIndex] = halves[bestAxis][1];
  boxes_[b] = halves[bestAxis][0];
  return true;
}

bool ColorQuantizer::TrySplit(const ColorBox& box, int axis, ColorBox& first,
                              ColorBox& second) const {
  const int lo = box.lo[axis];
  const int hi = box.hi[axis];
  // A single cell along this axis cannot be divided.
  if (hi == lo + 1) return false;
  const uint32_t* h = box.axisHistogram[axis];
  const uint32_t total = uint32_t(box.count);
  const double n = total;
  const double m = box.mean[axis];

  // Scan the cuts between the middle of lo..mean and the middle of mean..hi for the one
  // that best separates the partial mean from the box's mean.
  const int start = int(std::trunc((lo + m) / 2));
  const int end = int(std::trunc((m + hi) / 2));
  uint32_t w = 0;
  for (int k = lo; k < start; ++k) w += h[k];
  double t = 0;
  int cut = start;
  // These starting values hold when the scan breaks at once, as when all pixels lie in cell lo:
  // the first half then takes every pixel and the second is empty.
  uint32_t cutCount = total;
  // Below any real score, so the first cut examined is taken even when it scores 0.
  float cutScore = -1;
  for (int i = start; i <= end; ++i) {
    w += h[i];
    // From here on nothing would be left for the second half, and n - w would be a zero divisor.
    if (w == total) break;
    t += i * double(h[i]) / n;
    // With one pixel each in cells 2 and 4 of 0..31, the mean is 3 and the scan starts at 1. Cut 1
    // scores 0, cut 2 scores (3 - 1)^2 * 1 / 1 = 4, cut 3 only equals it, and cell 4 ends the
    // scan; the halves become 0..2 and 3..31.
    const float s = float((m - t) * (m - t) * w / (n - w));
    if (s > cutScore) {
      cut = i;
      cutCount = w;
      cutScore = s;
    }
  }

  first = box;
  first.hi[axis] = cut + 1;
  first.count = int32_t(cutCount);
  second = box;
  second.lo[axis] = cut + 1;
  second.count = box.count - int32_t(cutCount);
  // Only the smaller cube is recounted from the colour histogram; the other half's
  // axis histograms are the box's minus the recounted ones.
  if (CellsOf(first) <= CellsOf(second)) {
    RecountAxes(first);
    SubtractAxes(box, first, second);
  } else {
    RecountAxes(second);
    SubtractAxes(box, second, first);
  }
  ComputeStatistics(first);
  ComputeStatistics(second);
  return true;
}

// Relies on lo and hi being set already; the work grows with the number of cells in the box, not
// with the pixels.
void ColorQuantizer::RecountAxes(ColorBox& box) const {
  for (int a = 0; a < 3; ++a) std::fill_n(box.axisHistogram[a], kCubeSide, 0u);
  for (int r = box.lo[0]; r < box.hi[0]; ++r)
    for (int g = box.lo[1]; g < box.hi[1]; ++g) {
      // The 32 B cells of one R, G pair lie side by side; R 1 and G 2 start at 1024 + 64 = 1088.
      const uint32_t* row = &histogram_[uint32_t(r) << 10 | uint32_t(g) << 5];
      for (int b = box.lo[2]; b < box.hi[2]; ++b) {
        const uint32_t c = row[b];
        if (c == 0) continue;
        box.axisHistogram[0][r] += c;
        box.axisHistogram[1][g] += c;
        box.axisHistogram[2][b] += c;
      }
    }
}

void RgbPixelSource::SetPixels(const uint8_t* rgb, uint32_t count) {
  rgb_ = rgb;
  count_ = rgb ? count : 0;
  // Next delivers nothing until Reset is called; Quantize does that itself through CountPixels.
  remaining_ = 0;
}

void RgbPixelSource::Reset() { remaining_ = count_; }

bool RgbPixelSource::Next(uint32_t* value) {
  if (remaining_ == 0) return false;
  // Widened before the multiplication, because three times a large pixel count would not fit 32
  // bits.
  const uint8_t* p = rgb_ + size_t(count_ - remaining_) * 3;
  --remaining_;
  *value = uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3);
  return true;
}

int QuantizeRgb(int maxColors, const uint8_t* rgb, uint32_t count, uint8_t* paletteOut) {
  if (!rgb || count == 0 || !paletteOut) return 0;
  RgbPixelSource source;
  source.SetPixels(rgb, count);
  source.Reset();
  source.Clear();
  const int k = source.Quantize(std::min(maxColors, kMaxQuantizedColors), kQuantizerScale);
  // A maxColors of 0 or below gives k = 0, so nothing is copied.
  std::memcpy(paletteOut, source.Palette(), size_t(k) * 3);
  return k;
}

void MapToPalette(uint8_t* indices, const uint8_t* rgb, uint32_t count, const uint8_t* palette,
                  int paletteColors) {
  if (!indices || !rgb || !palette || paletteColors <= 0) return;
  // The cap also keeps every index within the byte written below.
  const int entries = std::min(paletteColors, ColorQuantizer::kMaxBoxes);
  for (uint32_t p = 0; p < count; ++p) {
    const int r = rgb[3 * p], g = rgb[3 * p + 1], b = rgb[3 * p + 2];
    int best = 0;
    // Lets entry 0 always pass; real distances reach at most 3 * 255^2 = 195075.
    int bestDistance = INT_MAX;
    for (int j = 0; j < entries; ++j) {
      const uint8_t* e = palette + 3 * j;
      // Partial sums reject an entry as soon as it is farther than the best; equal
      // distances go on, so the higher index wins ties.
      int d = (r - e[0]) * (r - e[0]);
      if (d > bestDistance) continue;
      d += (g - e[1]) * (g - e[1]);
      if (d > bestDistance) continue;
      d += (b - e[2]) * (b - e[2]);
      if (d > bestDistance) continue;
      bestDistance = d;
      best = j;
    }
    indices[p] = uint8_t(best);
  }
}
