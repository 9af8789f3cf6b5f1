// The box average of a picture made from rows its decoder delivered already scaled down
// (a JPEG decoded by eighths): each kept pixel weighs the delivered pixels by how much
// of its box they cover, the boxes being those CappedRows averages the full-size picture
// over. The result differs from averaging the full-size rows by the decoder's scaling
// and rounding only.
#pragma once

#include <cstdint>
#include <vector>

class ScaledBoxRows {
 public:
  // A picture of fullWidth x fullHeight delivered as width x height R, G, B rows, kept
  // at keptWidth x keptHeight (no larger than either). False for sizes out of order or
  // short memory.
  bool Begin(int32_t fullWidth, int32_t fullHeight, int32_t width, int32_t height, int32_t keptWidth,
             int32_t keptHeight);
  // Delivered row `row`, top to bottom.
  void Take(int32_t row, const uint8_t* source);
  // The kept pixels (keptWidth x keptHeight x 3 bytes) into `out`.
  void Finish(uint8_t* out) const;

 private:
  // Per kept column or row: the first delivered one it reads and its weights (summing
  // to 1) from there on.
  struct Axis {
    std::vector<int32_t> first, count, offset;
    std::vector<float> weights;
    bool Build(int32_t full, int32_t delivered, int32_t kept);
  };

  Axis columns_, rows_;
  int32_t keptWidth_ = 0, keptHeight_ = 0;
  int32_t nextKeptRow_ = 0;         // the first kept row still taking rows
  std::vector<float> rowSums_;      // the delivered row weighed per kept column
  std::vector<float> sums_;         // the kept pixels' weighted sums
};
