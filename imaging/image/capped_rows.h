// The pixels of a picture taken row by row from its decoder and kept at the size the side
// cap allows, so a picture larger than the cap never exists in memory at full size: the
// memory of a load stays within the capped pixels plus one row. The kept pixels equal
// those of loading the whole picture and then capping it (CapImageSize): box averaging
// in the same 16.16 steps, or nearest sampling for 2-byte pixels and palette images.
#pragma once

#include <cstdint>
#include <vector>

class CappedRows {
 public:
  CappedRows() = default;
  ~CappedRows();  // frees pixels not taken by Finish
  CappedRows(const CappedRows&) = delete;
  CappedRows& operator=(const CappedRows&) = delete;

  // Prepares for a picture of width x height pixels of `bytesPerPixel` bytes (`indexed`:
  // one palette index per pixel) and allocates the kept pixels, zeroed. False when the
  // whole picture or the kept pixels are refused by AllocatePixels' checks, or memory
  // is short.
  bool Begin(int32_t width, int32_t height, int32_t bytesPerPixel, bool indexed);
  // The same for a kept size the caller chooses, no larger than the picture either way:
  // the picture is scaled to it as its rows arrive (box averaging or sampling as above;
  // the kept size equal to the picture's keeps the rows as they are). False also for a
  // larger or empty kept size.
  bool Begin(int32_t width, int32_t height, int32_t bytesPerPixel, bool indexed, int32_t keptWidth,
             int32_t keptHeight);
  int32_t Width() const { return keptWidth_; }  // the kept size
  int32_t Height() const { return keptHeight_; }
  // Where the decoder writes source row `row` (width x bytes per pixel bytes, zeroed).
  uint8_t* Row(int32_t row);
  // Takes the row last handed out by Row. Averaged pictures need their rows top to
  // bottom; sampled ones take them in any order (interlaced files).
  void RowDone(int32_t row);
  // Takes source row `row` from the caller's `source` (width x bytes per pixel bytes),
  // in the order RowDone needs; Row is then not used.
  void Take(int32_t row, const uint8_t* source);
  // The kept pixels (rows never delivered count as zero); the caller owns them.
  uint8_t* Finish();

 private:
  void Release();
  void EmitAveragedRow(int32_t y);

  int32_t width_ = 0, height_ = 0, bpp_ = 0;
  int32_t keptWidth_ = 0, keptHeight_ = 0;
  bool shrinks_ = false;
  bool average_ = false;
  uint8_t* pixels_ = nullptr;
  std::vector<uint8_t> scratch_;  // the source row being decoded, when shrinking
  std::vector<uint8_t> handedOut_;  // per row, when not shrinking: 1 once handed out or taken
  // Sampling: the kept row that reads each source row (-1: none) and each kept column's
  // source byte offset.
  std::vector<int32_t> keptRowOf_;
  std::vector<uint32_t> columnOffset_;
  // Averaging: each kept column's first and last source column, each kept row's first
  // and last source row, and the channel sums of the two kept rows a source row can
  // belong to (neighbouring boxes share their boundary row).
  std::vector<int32_t> firstColumn_, lastColumn_, firstRow_, lastRow_;
  std::vector<uint32_t> sums_[2];
  std::vector<uint32_t> rowSums_;
  int32_t nextKeptRow_ = 0;  // the first kept row not yet emitted
};
