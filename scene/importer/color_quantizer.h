// Reduces the colours of an image to a palette of at most 255 entries (box splitting in a
// 32 x 32 x 32 colour cube) and maps R, G, B pixels to the nearest entry of a palette.
#pragma once

#include <cstdint>
#include <vector>

// One box of the colour cube with its per-axis histograms and statistics. Channels are
// counted in 5-bit units (the 8-bit value shifted right by 3); axis 0 is R, 1 G, 2 B.
struct ColorBox {
  float error;                     // spread of the box's pixels, divided by the image's pixel count
  float mean[3];                   // mean cell per axis
  int32_t count;                   // pixels inside the box
  uint32_t axisHistogram[3][256];  // pixels per cell along each axis; cells 0..31 are used
  int32_t lo[3];                   // first cell per axis
  int32_t hi[3];                   // one past the last cell per axis
};

// The quantizer reads its pixels through this abstract source as 15-bit colours:
// R in bits 10-14, G in bits 5-9, B in bits 0-4.
class ColorQuantizer {
 public:
  static constexpr int kCubeSide = 32;
  static constexpr int kColorCount = kCubeSide * kCubeSide * kCubeSide;
  static constexpr int kMaxBoxes = 256;

  ColorQuantizer();  // allocates the boxes and the histogram, zeroed
  virtual ~ColorQuantizer() = default;
  ColorQuantizer(const ColorQuantizer&) = delete;
  ColorQuantizer& operator=(const ColorQuantizer&) = delete;

  // The pixel source: Reset starts over, Next delivers the next 15-bit colour and
  // returns false after the last one.
  virtual void Reset() = 0;
  virtual bool Next(uint32_t* value) = 0;

  // Zeroes the boxes, the histogram, the palette and the pixel count. Call it before
  // each Quantize: the histogram pass adds to what the histogram already holds.
  void Clear();
  // Counts the source's pixels, splits the cube into at most min(n, 256) boxes and
  // makes palette entry i from box i's mean times `scale` (rounded). Returns the number
  // of boxes (palette entries) made; 0 when n is 0 or below.
  int Quantize(int n, float scale);

  // 256 entries of R, G, B; the first Quantize() entries are filled.
  const uint8_t* Palette() const { return palette_; }
  uint32_t PixelCount() const { return pixelCount_; }

 private:
  void CountPixels();
  void ComputeStatistics(ColorBox& box) const;
  int BuildBoxes(int n);
  bool SplitBox(int b, int newIndex);
  bool TrySplit(const ColorBox& box, int axis, ColorBox& first, ColorBox& second) const;
  void RecountAxes(ColorBox& box) const;

  uint8_t palette_[kMaxBoxes * 3];
  std::vector<ColorBox> boxes_;
  std::vector<uint32_t> histogram_;
  uint32_t pixelCount_ = 0;
};

// A pixel source over a caller's buffer of R, G, B triples; each pixel is delivered once
// per Reset.
class RgbPixelSource : public ColorQuantizer {
 public:
  // Points the source at `count` pixels of `rgb` (not copied; must outlive the use).
  void SetPixels(const uint8_t* rgb, uint32_t count);
  void Reset() override;
  bool Next(uint32_t* value) override;

 private:
  const uint8_t* rgb_ = nullptr;
  uint32_t count_ = 0;
  uint32_t remaining_ = 0;
};

// The quantizer's scale from 5-bit means to 8-bit palette values (31 x scale is about 255).
inline constexpr float kQuantizerScale = 8.225806f;
// The largest palette that QuantizeRgb builds.
inline constexpr int kMaxQuantizedColors = 255;

// Quantizes `count` R, G, B pixels to at most min(maxColors, 255) colours and writes
// that many R, G, B entries to `paletteOut`. Returns the number of colours; 0 when the
// pixels, the count or the output is missing.
int QuantizeRgb(int maxColors, const uint8_t* rgb, uint32_t count, uint8_t* paletteOut);

// Writes for each of `count` R, G, B pixels the index of the nearest of the first
// `paletteColors` entries of `palette` (R, G, B each; squared distance, the higher
// index on ties). Does nothing when the pixels, the output or the palette is missing or
// `paletteColors` is 0 or below; more than 256 entries count as 256.
void MapToPalette(uint8_t* indices, const uint8_t* rgb, uint32_t count, const uint8_t* palette,
                  int paletteColors);
