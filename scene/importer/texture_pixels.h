// The pixel work of the texture import: shade ramps for untextured materials, oriented
// copies of texture images, and the colour keys of colour-keyed textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "vxq/scene_records.h"

// A loaded texture image as the import reads it: 1-byte pixels through `palette`, or
// R, G, B pixels; `alpha`, when given, holds one mask byte per pixel.
struct TextureSource {
  std::int32_t width;
  std::int32_t height;
  std::int32_t bytesPerPixel;   // 1 or 3
  const std::uint8_t* pixels;   // rows top to bottom
  const std::uint8_t* palette;  // 256 x R, G, B for 1-byte pixels
  const std::uint8_t* alpha;    // width x height bytes, or null
};

// Ramp entries 256 x 1 byte and palette 256 x R, G, B of an untextured material lit by
// the scene's ambient colour.
void FillShadeRamp(std::uint8_t* ramp, std::uint8_t* palette, const CMtl& material, const color& sceneAmbient);

// Copies the image turned by `quarterTurns` (0..3) into `out` as pixels of `outBytes`
// (3: R, G, B; 4: R, G, B and the alpha byte). An odd number of turns exchanges width
// and height.
void CopyOriented(const TextureSource& source, int quarterTurns, int outBytes, std::uint8_t* out);

// Sets every R, G, B pixel whose three channels are all below 32 to black, the colour
// the renderer leaves out.
void ApplyColourKey(std::span<std::uint8_t> rgb);

// Rebuilds a colour-keyed 8-bit texture: at most 255 colours quantized from its own
// colours, the darkest moved to entry 0, the pixels mapped to the nearest colour, and
// every pixel whose colour has R, G and B all below 16 set to index 0 (the key).
void RekeyPalettedTexture(std::span<std::uint8_t> indices, std::uint8_t* palette);
