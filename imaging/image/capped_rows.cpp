#include "imaging/image/capped_rows.h"

#include <algorithm>
#include <cstring>

#include "imaging/image/image_size_cap.h"
#include "imaging/image/img_codec.h"
#include "platform/heap.h"

namespace {

// Where each kept column or row reads its source: (i x step) >> 16, step in 16.16.
int64_t Step(int32_t from, int32_t to) { return (int64_t(from) << 16) / to; }

// Adds, for every kept column, the channels of its source columns in `row`.
template <int32_t bpp>
void SumColumns(const uint8_t* row, const std::vector<int32_t>& first, const std::vector<int32_t>& last,
                uint32_t* sums) {
  for (size_t x = 0; x < first.size(); ++x, sums += bpp) {
    uint32_t channel[bpp] = {};
    const uint8_t* s = row + size_t(first[x]) * bpp;
    const uint8_t* end = row + size_t(last[x] + 1) * bpp;
    for (; s < end; s += bpp)
      for (int32_t c = 0; c < bpp; ++c) channel[c] += s[c];
    for (int32_t c = 0; c < bpp; ++c) sums[c] = channel[c];
  }
}

}  // namespace

CappedRows::~CappedRows() { Release(); }

void CappedRows::Release() {
  HeapFree(pixels_);
  pixels_ = nullptr;
}

bool CappedRows::Begin(int32_t width, int32_t height, int32_t bytesPerPixel, bool indexed) {
  int32_t keptWidth = width, keptHeight = height;
  CappedImageSize(width, height, &keptWidth, &keptHeight);
  return Begin(width, height, bytesPerPixel, indexed, keptWidth, keptHeight);
}

bool CappedRows::Begin(int32_t width, int32_t height, int32_t bytesPerPixel, bool indexed, int32_t keptWidth,
                       int32_t keptHeight) {
  Release();
  width_ = width;
  height_ = height;
  bpp_ = bytesPerPixel;
  keptWidth_ = keptWidth;
  keptHeight_ = keptHeight;
  // The whole picture must be one the codecs would hold (it is decoded in full, only
  // not kept in full), which also bounds the work a forged header can ask for.
  if (bytesPerPixel > 4 || !CImgCodec::PixelsFit(width, height, bytesPerPixel)) return false;
  if (keptWidth <= 0 || keptHeight <= 0 || keptWidth > width || keptHeight > height) return false;
  shrinks_ = keptWidth < width || keptHeight < height;
  average_ = shrinks_ && bytesPerPixel != 2 && !indexed;
  nextKeptRow_ = 0;
  if (!shrinks_) {
    // Each row is cleared when it is handed out and the rows never handed out when the
    // picture is finished, so the block is not cleared first: one pass over the pixels
    // fewer, and the decoder writes rows already in the cache.
    if (!TryResize(handedOut_, size_t(height))) return false;
    std::fill(handedOut_.begin(), handedOut_.end(), uint8_t{0});
    pixels_ = CImgCodec::AllocateUnclearedPixels(width, height, bytesPerPixel);
    return pixels_ != nullptr;
  }
  pixels_ = CImgCodec::AllocatePixels(keptWidth_, keptHeight_, bpp_);
  if (pixels_ == nullptr) return false;
  // Sizes come from the file: a failed allocation fails the load (TryResize).
  const int64_t rowStep = Step(height, keptHeight_), colStep = Step(width, keptWidth_);
  const size_t keptChannels = size_t(keptWidth_) * size_t(bpp_);
  bool allocated = TryResize(scratch_, size_t(width) * size_t(bpp_));
  if (allocated && !average_) {
    allocated = TryResize(keptRowOf_, size_t(height)) && TryResize(columnOffset_, size_t(keptWidth_));
    if (allocated) {
      std::fill(keptRowOf_.begin(), keptRowOf_.end(), -1);
      for (int32_t y = 0; y < keptHeight_; ++y) keptRowOf_[size_t((y * rowStep) >> 16)] = y;
      for (int32_t x = 0; x < keptWidth_; ++x) columnOffset_[x] = uint32_t(((x * colStep) >> 16) * bpp_);
    }
  } else if (allocated) {
    allocated = TryResize(firstColumn_, size_t(keptWidth_)) && TryResize(lastColumn_, size_t(keptWidth_)) &&
                TryResize(firstRow_, size_t(keptHeight_)) && TryResize(lastRow_, size_t(keptHeight_)) &&
                TryResize(sums_[0], keptChannels) && TryResize(sums_[1], keptChannels) &&
                TryResize(rowSums_, keptChannels);
    if (allocated) {
      for (int32_t x = 0; x < keptWidth_; ++x) {
        firstColumn_[x] = int32_t((x * colStep) >> 16);
        lastColumn_[x] = int32_t(std::min<int64_t>(((x + 1) * colStep) >> 16, width - 1));
      }
      for (int32_t y = 0; y < keptHeight_; ++y) {
        firstRow_[y] = int32_t((y * rowStep) >> 16);
        lastRow_[y] = int32_t(std::min<int64_t>(((y + 1) * rowStep) >> 16, height - 1));
      }
      std::fill(sums_[0].begin(), sums_[0].end(), 0u);
      std::fill(sums_[1].begin(), sums_[1].end(), 0u);
    }
  }
  if (!allocated) Release();
  return allocated;
}

uint8_t* CappedRows::Row(int32_t row) {
  if (!shrinks_) {
    const size_t stride = size_t(width_) * size_t(bpp_);
    uint8_t* kept = pixels_ + size_t(row) * stride;
    std::memset(kept, 0, stride);
    handedOut_[size_t(row)] = 1;
    return kept;
  }
  std::fill(scratch_.begin(), scratch_.end(), 0);
  return scratch_.data();
}

void CappedRows::RowDone(int32_t row) {
  if (shrinks_) Take(row, scratch_.data());
}

void CappedRows::Take(int32_t row, const uint8_t* source) {
  if (row < 0 || row >= height_ || pixels_ == nullptr) return;
  if (!shrinks_) {
    const size_t stride = size_t(width_) * size_t(bpp_);
    uint8_t* kept = pixels_ + size_t(row) * stride;
    if (kept != source) std::memcpy(kept, source, stride);
    handedOut_[size_t(row)] = 1;
    return;
  }
  if (!average_) {
    const int32_t y = keptRowOf_[size_t(row)];
    if (y < 0) return;
    uint8_t* d = pixels_ + size_t(y) * size_t(keptWidth_) * size_t(bpp_);
    for (int32_t x = 0; x < keptWidth_; ++x, d += bpp_) std::memcpy(d, source + columnOffset_[x], size_t(bpp_));
    return;
  }
  if (nextKeptRow_ >= keptHeight_ || row < firstRow_[nextKeptRow_]) return;
  switch (bpp_) {
    case 1: SumColumns<1>(source, firstColumn_, lastColumn_, rowSums_.data()); break;
    case 3: SumColumns<3>(source, firstColumn_, lastColumn_, rowSums_.data()); break;
    default: SumColumns<4>(source, firstColumn_, lastColumn_, rowSums_.data()); break;
  }
  for (int32_t y = nextKeptRow_; y <= nextKeptRow_ + 1 && y < keptHeight_; ++y) {
    if (row < firstRow_[y] || row > lastRow_[y]) continue;
    std::vector<uint32_t>& sums = sums_[y & 1];
    for (size_t i = 0; i < sums.size(); ++i) sums[i] += rowSums_[i];
  }
  while (nextKeptRow_ < keptHeight_ && row >= lastRow_[nextKeptRow_]) EmitAveragedRow(nextKeptRow_++);
}

void CappedRows::EmitAveragedRow(int32_t y) {
  std::vector<uint32_t>& sums = sums_[y & 1];
  uint8_t* d = pixels_ + size_t(y) * size_t(keptWidth_) * size_t(bpp_);
  const uint32_t rows = uint32_t(lastRow_[y] - firstRow_[y] + 1);
  for (int32_t x = 0; x < keptWidth_; ++x) {
    const uint32_t count = rows * uint32_t(lastColumn_[x] - firstColumn_[x] + 1);
    for (int32_t c = 0; c < bpp_; ++c, ++d) *d = uint8_t(sums[size_t(x) * bpp_ + c] / count);
  }
  std::fill(sums.begin(), sums.end(), 0u);
}

uint8_t* CappedRows::Finish() {
  // Rows the decoder never delivered add nothing to the sums: the boxes begun are
  // complete as they are, and the later ones stay zero.
  if (average_)
    for (int32_t y = nextKeptRow_; y < keptHeight_ && y <= nextKeptRow_ + 1; ++y) EmitAveragedRow(y);
  if (!shrinks_ && pixels_ != nullptr) {
    const size_t stride = size_t(width_) * size_t(bpp_);
    for (size_t y = 0; y < handedOut_.size(); ++y)
      if (handedOut_[y] == 0) std::memset(pixels_ + y * stride, 0, stride);
  }
  nextKeptRow_ = keptHeight_;
  uint8_t* pixels = pixels_;
  pixels_ = nullptr;
  return pixels;
}
