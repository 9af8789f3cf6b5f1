// Helpers of the image tests: images made in memory, the RGB view of an image, and
// PPM files written for and read from the outside tools (ImageMagick, netpbm).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/image/image_buf.h"
#include "imaging/scratch_folder.h"

// A picture as R, G, B bytes, rows top to bottom.
struct Rgb24 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Rgb24&) const = default;
};

// The RGB of a 1-byte (through its palette or as grey) or 3-byte image.
inline Rgb24 RgbOf(const CImageBuf& image) {
  Rgb24 out{image.width, image.height, {}};
  const size_t count = size_t(image.width) * image.height;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = image.pixels + i * image.bytesPerPixel;
    if (image.bytesPerPixel == 1) {
      for (int c = 0; c < 3; ++c) out.bytes.push_back(image.palette ? image.palette[3 * p[0] + c] : p[0]);
    } else {
      out.bytes.insert(out.bytes.end(), p, p + 3);
    }
  }
  return out;
}

// Parses a binary PPM ("P6") or, for grey pictures, PGM ("P5"), maxval 255, as the
// netpbm tools write them; grey becomes R = G = B.
inline Rgb24 ParsePpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int maxval = 0;
  Rgb24 out;
  in >> magic >> out.width >> out.height >> maxval;
  in.get();
  const size_t channels = magic == "P6" ? 3 : 1;
  if ((magic != "P6" && magic != "P5") || maxval != 255) return {};
  std::vector<uint8_t> raw(size_t(out.width) * out.height * channels);
  in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
  if (!in) return {};
  for (uint8_t v : raw) out.bytes.insert(out.bytes.end(), channels == 3 ? 1 : 3, v);
  return out;
}

inline std::string PpmBytes(const Rgb24& picture) {
  std::string text = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
  return text + std::string(picture.bytes.begin(), picture.bytes.end());
}

// Seeded, platform-independent test picture: smooth ramps with a little noise, using at
// most `levels` distinct values per channel (keep levels^3 <= 256 for paletted formats).
inline Rgb24 TestPicture(int32_t width, int32_t height, uint32_t seed, int levels = 256) {
  Rgb24 out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  uint32_t x = seed * 2654435761u + 1;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t i = 0; i < width; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const uint32_t v[3] = {uint32_t(i * 255 / std::max(1, width - 1)),
                             uint32_t(y * 255 / std::max(1, height - 1)), x & 0xFF};
      for (int c = 0; c < 3; ++c) {
        const uint32_t level = v[c] * uint32_t(levels) / 256;  // 0 .. levels - 1
        out.bytes[(size_t(y) * width + i) * 3 + c] = uint8_t(level * 255 / uint32_t(std::max(1, levels - 1)));
      }
    }
  }
  return out;
}

// Fills a caller-owned 1-byte image with `indices` and a palette, or an RGB image.
struct OwnedImage {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  CImageBuf image;

  static void Attach(OwnedImage& o, int32_t width, int32_t height, int32_t bpp) {
    o.image.width = width;
    o.image.height = height;
    o.image.bytesPerPixel = bpp;
    o.image.pixels = o.pixels.data();
    o.image.palette = o.palette.empty() ? nullptr : o.palette.data();
  }
  explicit OwnedImage(const Rgb24& rgb) : pixels(rgb.bytes) { Attach(*this, rgb.width, rgb.height, 3); }
  // A 1-byte image; an empty `colors` gives a grey image without palette, else the
  // palette is padded to 256 entries.
  OwnedImage(int32_t width, int32_t height, std::vector<uint8_t> indices, std::vector<uint8_t> colors)
      : pixels(std::move(indices)), palette(std::move(colors)) {
    if (!palette.empty()) palette.resize(CImageBuf::kPaletteBytes);
    Attach(*this, width, height, 1);
  }
  ~OwnedImage() {
    image.pixels = nullptr;
    image.palette = nullptr;
  }
};

inline std::string SamplePath(const std::string& name) { return VXQ_IMAGES_TEST_DIR "/data/" + name; }
