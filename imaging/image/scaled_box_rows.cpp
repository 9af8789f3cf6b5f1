#include "imaging/image/scaled_box_rows.h"

#include <algorithm>
#include <cmath>

#include "imaging/image/img_codec.h"
#include "platform/heap.h"

namespace {

// Where each kept column or row starts in the full-size picture: (i x step) >> 16, step
// in 16.16, as CappedRows counts.
int64_t Step(int32_t from, int32_t to) { return (int64_t(from) << 16) / to; }

// Delivered pixels per full-size pixel: n/8 when the delivered side is the full side
// scaled by eighths (rounded up, as the JPEG library does), else the plain ratio.
double DeliveredPerFull(int32_t full, int32_t delivered) {
  for (int64_t eighths = 1; eighths <= 8; ++eighths) {
    if ((int64_t(full) * eighths + 7) / 8 == delivered) return double(eighths) / 8.0;
  }
  return double(delivered) / double(full);
}

}  // namespace

bool ScaledBoxRows::Axis::Build(int32_t full, int32_t delivered, int32_t kept) {
  const int64_t step = Step(full, kept);
  const double scale = DeliveredPerFull(full, delivered);
  if (!TryResize(first, size_t(kept)) || !TryResize(count, size_t(kept)) || !TryResize(offset, size_t(kept))) {
    return false;
  }
  weights.clear();
  for (int32_t i = 0; i < kept; ++i) {
    // The full-size box, its boundary pixels included, in delivered coordinates.
    const int64_t boxFirst = (i * step) >> 16, boxEnd = std::min<int64_t>(((i + 1) * step) >> 16, full - 1) + 1;
    const double from = double(boxFirst) * scale, to = std::min(double(boxEnd) * scale, double(delivered));
    const int32_t begin = std::min(int32_t(from), delivered - 1);
    const int32_t end = std::max(begin + 1, std::min(int32_t(std::ceil(to)), delivered));
    first[size_t(i)] = begin;
    count[size_t(i)] = end - begin;
    offset[size_t(i)] = int32_t(weights.size());
    double total = 0.0;
    const size_t at = weights.size();
    for (int32_t j = begin; j < end; ++j) {
      const double cover = std::max(0.0, std::min(to, double(j + 1)) - std::max(from, double(j)));
      weights.push_back(float(cover));
      total += cover;
    }
    for (size_t k = at; k < weights.size(); ++k) weights[k] = total > 0.0 ? float(weights[k] / total) : 1.0f / float(end - begin);
  }
  return true;
}

bool ScaledBoxRows::Begin(int32_t fullWidth, int32_t fullHeight, int32_t width, int32_t height, int32_t keptWidth,
                          int32_t keptHeight) {
  if (keptWidth <= 0 || keptHeight <= 0 || width <= 0 || height <= 0 || width > fullWidth || height > fullHeight ||
      keptWidth > fullWidth || keptHeight > fullHeight || !CImgCodec::PixelsFit(keptWidth, keptHeight, 3)) {
    return false;
  }
  keptWidth_ = keptWidth;
  keptHeight_ = keptHeight;
  nextKeptRow_ = 0;
  if (!columns_.Build(fullWidth, width, keptWidth) || !rows_.Build(fullHeight, height, keptHeight) ||
      !TryResize(rowSums_, size_t(keptWidth) * 3) || !TryResize(sums_, size_t(keptWidth) * keptHeight * 3)) {
    return false;
  }
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  return true;
}

void ScaledBoxRows::Take(int32_t row, const uint8_t* source) {
  if (nextKeptRow_ >= keptHeight_ || row < rows_.first[size_t(nextKeptRow_)]) return;
  for (int32_t x = 0; x < keptWidth_; ++x) {
    const float* weight = columns_.weights.data() + columns_.offset[size_t(x)];
    const uint8_t* s = source + size_t(columns_.first[size_t(x)]) * 3;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (int32_t k = 0; k < columns_.count[size_t(x)]; ++k, s += 3) {
      r += weight[k] * s[0];
      g += weight[k] * s[1];
      b += weight[k] * s[2];
    }
    rowSums_[size_t(x) * 3] = r;
    rowSums_[size_t(x) * 3 + 1] = g;
    rowSums_[size_t(x) * 3 + 2] = b;
  }
  for (int32_t y = nextKeptRow_; y < keptHeight_ && rows_.first[size_t(y)] <= row; ++y) {
    const int32_t k = row - rows_.first[size_t(y)];
    if (k >= rows_.count[size_t(y)]) continue;
    const float weight = rows_.weights[size_t(rows_.offset[size_t(y)] + k)];
    float* sums = sums_.data() + size_t(y) * keptWidth_ * 3;
    for (size_t i = 0; i < rowSums_.size(); ++i) sums[i] += weight * rowSums_[i];
  }
  while (nextKeptRow_ < keptHeight_ &&
         row >= rows_.first[size_t(nextKeptRow_)] + rows_.count[size_t(nextKeptRow_)] - 1) {
    ++nextKeptRow_;
  }
}

void ScaledBoxRows::Finish(uint8_t* out) const {
  // Truncated like the full-size average's integer division; the small allowance keeps
  // a flat area's value from falling one below it through float sums.
  for (size_t i = 0; i < sums_.size(); ++i) out[i] = uint8_t(std::clamp(sums_[i] + 0.002f, 0.0f, 255.0f));
}
