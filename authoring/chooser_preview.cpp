/*
 * Draws a picture scaled and turned into a pixel canvas, and works out the step count and snapping
 * of a slider. Draw fits the turned picture into the canvas, then walks the canvas points and maps
 * each one back to a source pixel. It remembers the offset and width of the last picture drawn at
 * a non-negative offset, so that a following call with a negative fraction can place the neighbour
 * beside it; the calls must come in that order.
 */
#include "authoring/chooser_preview.h"

#include <algorithm>
#include <cmath>

#include "authoring/image_list.h"
#include "imaging/image/image_buf.h"

namespace {

constexpr int kMargin = 6;
constexpr std::uint32_t kCheckerGrey = 0x808080;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Smaller pictures are blended over plain white: a checkerboard would hide them.
constexpr int kCheckerMinimum = 100;
// A snapping thumb moves this many steps a picture.
constexpr int kSnapStepDivisor = 16;

// The colour of source pixel (x, y) as 0x00RRGGBB, with its alpha (255 without one).
std::uint32_t SourcePixel(const CImageBuf& picture, int x, int y, int& alpha) {
  // Rows are taken as packed, with no padding between them.
  const std::uint8_t* p =
      picture.pixels + (static_cast<std::size_t>(y) * picture.width + x) * static_cast<std::size_t>(picture.bytesPerPixel);
  alpha = 255;
  switch (picture.bytesPerPixel) {
    case 1: {
      if (!picture.palette) return p[0] * 0x010101u;
      const std::uint8_t* entry = picture.palette + p[0] * 3;
      return (std::uint32_t(entry[0]) << 16) | (std::uint32_t(entry[1]) << 8) | entry[2];
    }
    case 2: {
      const unsigned v = p[0] | (p[1] << 8);
      // Repeating the top bits in the low ones spreads five bits over the full range: 31 becomes
      // 248 + 7 = 255, and 0 stays 0.
      const auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
      return (five((v >> 10) & 31) << 16) | (five((v >> 5) & 31) << 8) | five(v & 31);
    }
    default:
      if (picture.bytesPerPixel >= 4) alpha = p[3];
      return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  }
}

// Mixes each of the three channels with weights that add up to 256: black over white at alpha 128
// gives 255 * 128 / 256 = 127.
std::uint32_t Blend(std::uint32_t background, std::uint32_t colour, int alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned b = (background >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
    out |= ((b * (256 - alpha) + c * alpha) / 256) << shift;
  }
  return out;
}

}  // namespace

void PreviewCanvas::Resize(int w, int h) {
  width = std::max(0, w);
  height = std::max(0, h);
  pixels.assign(static_cast<std::size_t>(width) * height, background);
}

bool PreviewPainter::Draw(PreviewCanvas& canvas, const CImageBuf& picture, int rotation, double fraction,
                          bool panorama) {
  if (picture.width <= 0 || picture.height <= 0 || picture.bytesPerPixel <= 0 || !picture.pixels) return false;
  if (canvas.width <= 0 || canvas.height <= 0) return false;
  // The mask also brings negative turns into range: -1 becomes 3.
  rotation &= 3;
  const bool odd = rotation & 1;
  const int shownWidth = odd ? picture.height : picture.width;
  const int shownHeight = odd ? picture.width : picture.height;
  const double ratio = static_cast<double>(shownHeight) / shownWidth;
  const int marginX = panorama ? 0 : kMargin;
  const double roomWidth = std::max(1, canvas.width - 2 * marginX);
  const double roomHeight = std::max(1, canvas.height - 2 * kMargin);
  double fittedWidth = roomWidth, fittedHeight = roomWidth * ratio;
  // The width is fitted first, and the height takes over if the result is too tall. In a room of
  // 200 x 100, a 400 x 300 picture would be 200 x 150, so it becomes 133 x 100. A panorama is
  // always fitted by height and may be wider than the canvas.
  if (panorama || fittedHeight > roomHeight) {
    fittedHeight = roomHeight;
    fittedWidth = roomHeight / ratio;
  }
  const int fw = std::max(1, static_cast<int>(fittedWidth));
  const int fh = std::max(1, static_cast<int>(fittedHeight));
  const int left = (canvas.width - fw) / 2;
  const int top = (canvas.height - fh) / 2;

  // The offset is how many columns of the fitted picture are scrolled off to the left. For a
  // panorama wider than the canvas, fractions 0 to 1 pan from its left end to its right end.
  int offset = static_cast<int>((fw - (panorama ? canvas.width : 0)) * fraction);
  if (offset >= 0) {
    lastOffset_ = offset;
    lastWidth_ = fw;
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), canvas.background);
  } else {
    // The neighbour continues at the right edge of the picture drawn before.
    offset = lastOffset_ - lastWidth_ - static_cast<int>((fw - lastWidth_) / 2.0) + 2;
  }
  const int firstColumn = std::max(0, -offset);
  const int endColumn = std::min(fw - offset, panorama ? canvas.width : fw);
  const bool checker = fw >= kCheckerMinimum && fh >= kCheckerMinimum;
  for (int y = 0; y < fh; ++y) {
    const int dy = top + y;
    if (dy < 0 || dy >= canvas.height) continue;
    const int shownY = static_cast<int>(static_cast<long long>(y) * shownHeight / fh);
    for (int x = firstColumn; x < endColumn; ++x) {
      const int dx = std::max(0, left) + x;
      if (dx >= canvas.width) break;
      // The product is formed in 64 bits because a wide panorama's column times its width can
      // exceed an int.
      const int shownX = static_cast<int>(static_cast<long long>(x + offset) * shownWidth / fw);
      if (shownX < 0 || shownX >= shownWidth) continue;
      // The displayed point back to the source through the turn (clockwise as seen).
      int sx = shownX, sy = shownY;
      switch (rotation) {
        // For a 4 x 3 picture turned once, the displayed top left corner reads source (0, 2), the
        // bottom left pixel.
        case 1: sx = shownY; sy = picture.height - 1 - shownX; break;
        case 2: sx = picture.width - 1 - shownX; sy = picture.height - 1 - shownY; break;
        case 3: sx = picture.width - 1 - shownY; sy = shownX; break;
        default: break;
      }
      int alpha = 255;
      const std::uint32_t colour = SourcePixel(picture, sx, sy, alpha);
      std::uint32_t& target = canvas.pixels[static_cast<std::size_t>(dy) * canvas.width + dx];
      if (picture.bytesPerPixel >= 4) {
        // The squares follow canvas coordinates, so the pattern stays still while the picture
        // slides over it.
        const bool grey = checker && (((dx / 4) + (dy / 4)) & 1);
        target = Blend(grey ? kCheckerGrey : kWhite, colour, alpha);
      } else {
        target = colour;
      }
    }
  }
  return true;
}

int PanoramaSteps(int width, int height, int rotation) {
  if (!IsPanoramaSize(width, height, rotation)) return 0;
  const double w = rotation & 1 ? height : width;
  const double h = rotation & 1 ? width : height;
  // For an upright 4000 x 1000 picture this is 5.33 + 1, cut to 6; a panorama never gets fewer
  // than 2.
  return static_cast<int>(std::max(1.0, w * 4.0 / 3.0 / h) + 1.0);
}

std::vector<int> SliderSnapPath(int position, int units) {
  std::vector<int> path;
  if (units <= 0) return path;
  // The second modulo keeps the offset in 0..units-1 for negative positions too.
  const int offset = ((position % units) + units) % units;
  const int base = position - offset;
  int target = position;
  // Within 2/7 of a picture on either side the thumb snaps; between them it stays and the path is
  // empty. With 160 units, position 190 has offset 30 and returns through 180, 170 and 160, while
  // 240 does not move.
  if (offset * 7 < units * 2) {
    target = base;
  } else if (offset * 7 > units * 5) {
    target = base + units;
  }
  const int step = std::max(1, units / kSnapStepDivisor);
  while (position != target) {
    position = position < target ? std::min(target, position + step) : std::max(target, position - step);
    path.push_back(position);
  }
  return path;
}
