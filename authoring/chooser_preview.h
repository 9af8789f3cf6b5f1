// The image chooser's preview: pictures scaled into the panel's pixels (turned by
// quarter turns, sliding between neighbours, panoramas scrolled across), and the
// slider's rules for panoramas and for snapping to whole pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "vxq/export.h"

class CImageBuf;

// Slider units per picture: one, or finer steps while a panorama scrolls.
inline constexpr int kPanoramaUnits = 64;

// The preview panel's pixels, 0x00RRGGBB, rows top to bottom.
struct VXQ_EXPORT PreviewCanvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t background = 0xF0F0F0;  // the button face around the picture

  void Resize(int w, int h);
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Draws the pictures of one preview position: a first Draw with a fraction of 0 or
// more starts the picture; a later Draw with a negative fraction adds the neighbour
// joined to its right edge.
class VXQ_EXPORT PreviewPainter {
 public:
  // Draws `picture` turned by `rotation` quarter turns clockwise, its fitted rectangle
  // offset by `fraction` of its width (panorama: scrolled across the panel). False when
  // the picture has no size or pixels (nothing drawn).
  bool Draw(PreviewCanvas& canvas, const CImageBuf& picture, int rotation, double fraction, bool panorama);

 private:
  int lastOffset_ = 0;
  int lastWidth_ = 0;
};

// Positions a single picture scrolls through: 0 when it is no panorama (its width,
// turned, at most 1.7 times its height), else truncate(max(1, width x 4/3 / height) + 1).
VXQ_EXPORT int PanoramaSteps(int width, int height, int rotation);

// The positions the slider's thumb passes when released at `position`: toward the
// picture it lies close to (within 2/7 of a picture) in steps of units / 16 (at least
// 1), ending there; empty when it stays.
VXQ_EXPORT std::vector<int> SliderSnapPath(int position, int units);
