/*
 * Produces the final texture bytes of the import in buffers the caller has already sized, and
 * keeps no state between calls. An untextured material gets a computed ramp and palette. Image
 * pixels are copied, and turned if need be, before the keying works in place on the result: R, G,
 * B pixels are only blackened, while paletted ones are quantized again so that index 0 can serve
 * as the key.
 */
#include "scene/importer/texture_pixels.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "scene/importer/color_quantizer.h"

namespace {

constexpr std::uint8_t kColourKeyBelow = 32;
constexpr std::uint8_t kPalettedKeyBelow = 16;

bool AllBelow(const std::uint8_t* rgb, std::uint8_t limit) {
  return rgb[0] < limit && rgb[1] < limit && rgb[2] < limit;
}

}  // namespace

void FillShadeRamp(std::uint8_t* ramp, std::uint8_t* palette, const CMtl& material, const color& sceneAmbient) {
  const color ambient = material.ambient, diffuse = material.diffuse, specular = material.specular;
  const std::int32_t a[3] = {sceneAmbient.r * ambient.r / 255, sceneAmbient.g * ambient.g / 255,
                             sceneAmbient.b * ambient.b / 255};
  const std::int32_t d[3] = {diffuse.r, diffuse.g, diffuse.b};
  const std::int32_t s[3] = {specular.r, specular.g, specular.b};
  constexpr float kOneStep = 1.0f / 255.0f;
  for (std::int32_t j = 0; j < 256; ++j) {
    ramp[j] = static_cast<std::uint8_t>(j);
    // t runs from 0.1 at j = 0 to 1 at j = 255, so the ambient share u fades out while the
    // highlight p rises steeply near the end.
    const float t = 0.1f + 0.9f * (static_cast<float>(j) * kOneStep);
    const float u = 1.0f - t;
    float p = t;
    for (int i = 0; i < 4; ++i) p *= p;  // t to the 16th power
    for (int k = 0; k < 3; ++k) {
      const auto light = static_cast<std::int32_t>(65536.0f * (static_cast<float>(a[k]) * u + static_cast<float>(s[k]) * p));
      // With j, d and s all 255 the sum is about 33293055, which fits 32 bits and gives 508, hence
      // the clamp.
      const std::int32_t value = (j * 255 * d[k] + light) / 65536;
      palette[3 * j + k] = static_cast<std::uint8_t>(std::min(value, 255));
    }
  }
}

void CopyOriented(const TextureSource& source, int quarterTurns, int outBytes, std::uint8_t* out) {
  const std::int32_t w0 = source.width, h0 = source.height;
  // Unturned R, G, B pixels into R, G, B: the same bytes in the same order.
  if (quarterTurns == 0 && source.bytesPerPixel == 3 && outBytes == 3) {
    std::memcpy(out, source.pixels, std::size_t(w0) * std::size_t(h0) * 3);
    return;
  }
  const bool sideways = quarterTurns % 2 == 1;
  const std::int32_t w = sideways ? h0 : w0, h = sideways ? w0 : h0;
  for (std::int32_t r = 0; r < h; ++r) {
    for (std::int32_t c = 0; c < w; ++c, out += outBytes) {
      std::int32_t sr = r, sc = c;
      // Finds the source pixel for each output pixel. One turn is clockwise: a 3 x 2 image becomes
      // 2 x 3, and output row 0, column 0 reads source row 1, column 0.
      switch (quarterTurns) {
        case 1: sr = h0 - 1 - c; sc = r; break;
        case 2: sr = h0 - 1 - r; sc = w0 - 1 - c; break;
        case 3: sr = c; sc = w0 - 1 - r; break;
        default: break;
      }
      const std::size_t at = std::size_t(sr) * std::size_t(w0) + std::size_t(sc);
      const std::uint8_t* p = source.pixels + at * std::size_t(source.bytesPerPixel);
      const std::uint8_t* rgb = source.bytesPerPixel == 1 ? source.palette + 3 * std::size_t(*p) : p;
      std::memcpy(out, rgb, 3);
      // Indexed by source position, so the mask turns with the image; 4-byte output needs a
      // non-null alpha.
      if (outBytes == 4) out[3] = source.alpha[at];
    }
  }
}

void ApplyColourKey(std::span<std::uint8_t> rgb) {
  for (std::size_t i = 0; i + 3 <= rgb.size(); i += 3) {
    if (AllBelow(&rgb[i], kColourKeyBelow)) std::memset(&rgb[i], 0, 3);
  }
}

void RekeyPalettedTexture(std::span<std::uint8_t> indices, std::uint8_t* palette) {
  // The quantizer reads R, G, B triples: the texture's colours through its palette.
  std::vector<std::uint8_t> rgb(indices.size() * 3);
  for (std::size_t i = 0; i < indices.size(); ++i) std::memcpy(&rgb[3 * i], palette + 3 * std::size_t(indices[i]), 3);
  std::uint8_t quantized[768] = {};
  const auto count = static_cast<std::uint32_t>(indices.size());
  const int colours = QuantizeRgb(kMaxQuantizedColors, rgb.data(), count, quantized);
  // Neither indices nor palette has been written yet, so the texture stays as it was.
  if (colours == 0) return;
  int darkest = 0;
  int darkestSum = quantized[0] + quantized[1] + quantized[2];
  for (int j = 1; j < colours; ++j) {
    const int sum = quantized[3 * j] + quantized[3 * j + 1] + quantized[3 * j + 2];
    if (sum < darkestSum) {
      darkest = j;
      darkestSum = sum;
    }
  }
  // Must come before the mapping, or the indices would refer to the old order of entries.
  for (int k = 0; k < 3; ++k) std::swap(quantized[k], quantized[3 * darkest + k]);
  MapToPalette(indices.data(), rgb.data(), count, quantized, colours);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // Tests the pixel's colour in rgb, not the palette entry it was mapped to.
    if (AllBelow(&rgb[3 * i], kPalettedKeyBelow)) indices[i] = 0;
  }
  std::memcpy(palette, quantized, sizeof quantized);
}
