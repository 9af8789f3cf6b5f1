// Chooses up to 255 colours for a 24-bit image that an 8-bit texture shows: a tenth of the
// pixels are sampled, then the box of samples with the largest error is split at the median
// of its widest channel until there are enough boxes; each box's mean is a palette colour.
#pragma once

#include <cstdint>

class CTexturePaletteBuilder {
 public:
  // pixels: count pixels of 3 bytes. Writes one 3-byte entry per box into palette (up to
  // `colours`); later entries are not touched. 1 on success; 0 when memory ran out or there
  // are no pixels (palette unchanged).
  int Build(const std::uint8_t* pixels, unsigned count, int colours, std::uint8_t* palette);
};
