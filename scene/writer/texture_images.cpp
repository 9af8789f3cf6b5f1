// Material textures as image files: pixels expanded to R, G, B through the palette,
// scaled to a power-of-two size, and encoded as JPEG; the alpha of 32-bit textures as a
// GIF mask beside them.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/image_scale.h"
#include "scene/writer/scene_write_parts.h"

namespace {

constexpr std::int32_t kJpegQuality = 40;
constexpr std::uint8_t kKeyFloor = 32;  // colours darker than this in every channel are the key

// The largest power of two below `side`: half of a side that is itself a power of two,
// 1 below 2.
std::int32_t PowerBelow(std::int32_t side) {
  std::int32_t p = 1;
  while (p * 2 < side) p *= 2;
  return p;
}

// A palette of 256 R, G, B for 1-byte pixels: the material's, else the table's, else grey.
std::vector<std::uint8_t> PaletteFor(const CDskTbl& table, const CMtl& m) {
  for (const std::int32_t index : {static_cast<std::int32_t>(m.paletteEntry), static_cast<std::int32_t>(table.paletteEntry)}) {
    if (index < 1 || index >= kNoIndex || !table.Exists(static_cast<std::uint16_t>(index))) continue;
    const CDskEntry* e = table.Entry(static_cast<std::uint16_t>(index));
    if (e->bytes < CImageBuf::kPaletteBytes) continue;
    const auto* p = static_cast<const std::uint8_t*>(e->data);
    return {p, p + CImageBuf::kPaletteBytes};
  }
  std::vector<std::uint8_t> grey(CImageBuf::kPaletteBytes);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i / 3);
  return grey;
}

// Encodes width x height pixels of `bytes` (3: JPEG, 1: grey GIF) into memory.
bool Encode(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::int32_t bytes,
            std::vector<std::uint8_t>& out) {
  CImageBuf image;
  image.bytesPerPixel = bytes;
  image.width = width;
  image.height = height;
  image.quality = kJpegQuality;
  image.pixels = const_cast<std::uint8_t*>(pixels);  // only read by the save
  CDataFile memory("");
  const bool saved = image.SaveToData(&memory) != 0;
  image.Reset();
  if (!saved || memory.GetSize() == 0 || !memory.GetBuffer()) return false;
  out.assign(memory.GetBuffer(), memory.GetBuffer() + memory.GetSize());
  return true;
}

}  // namespace

TextureSize PowerOfTwoSize(std::int32_t width, std::int32_t height) {
  const std::int32_t p = PowerBelow(width), q = PowerBelow(height);
  const std::int64_t area = std::int64_t(width) * height, base = std::int64_t(p) * q;
  std::int64_t best = base;
  for (const std::int64_t candidate : {2 * base, 4 * base}) {
    if (std::llabs(candidate - area) < std::llabs(best - area)) best = candidate;
  }
  if (best == base) return {p, q};
  if (best == 4 * base) return {2 * p, 2 * q};
  const std::int64_t wider = std::llabs(2 * p - width) + std::llabs(q - height);
  const std::int64_t taller = std::llabs(p - width) + std::llabs(2 * q - height);
  return taller < wider ? TextureSize{p, 2 * q} : TextureSize{2 * p, q};
}

bool EncodeTexture(CDskTbl& table, const CMtl& m, bool background, const std::string& name,
                   std::vector<SceneImage>& images) {
  const std::int32_t bytes = (m.bitsPerPixel - 1) / 8 + 1;
  const std::int32_t frames = m.frames > 1 ? m.frames : 1;
  const std::int32_t width = m.width, height = m.height * frames;
  const CDskEntry* entry = table.Entry(m.pixelEntry);
  const std::uint64_t pixelCount = std::uint64_t(width) * std::uint64_t(height);
  if (width <= 0 || height <= 0 || (bytes != 1 && bytes != 3 && bytes != 4) || !entry || !entry->data ||
      entry->bytes < pixelCount * std::uint64_t(bytes) || height > std::numeric_limits<std::uint16_t>::max()) {
    return true;  // no usable pixels: the texture is skipped
  }
  const auto* source = static_cast<const std::uint8_t*>(entry->data);
  const bool keyed = (m.flags & mtlflag::alpha) != 0;

  // R, G, B pixels are encoded where they are unless they must be scaled.
  std::vector<std::uint8_t> rgb(bytes == 3 ? 0 : pixelCount * 3);
  std::vector<std::uint8_t> alpha(bytes == 4 && keyed ? pixelCount : 0);
  if (bytes == 1) {
    std::vector<std::uint8_t> palette = PaletteFor(table, m);
    if (keyed) {
      // Only the key (index 0) stays pure black; other near-black colours move off the key.
      for (std::size_t i = 3; i < palette.size(); i += 3) {
        if (palette[i] < kKeyFloor && palette[i + 1] < kKeyFloor && palette[i + 2] < kKeyFloor) palette[i + 2] = kKeyFloor;
      }
      palette[0] = palette[1] = palette[2] = 0;
    }
    for (std::uint64_t i = 0; i < pixelCount; ++i) std::memcpy(&rgb[3 * i], &palette[3 * source[i]], 3);
  } else if (bytes == 4) {
    for (std::uint64_t i = 0; i < pixelCount; ++i) {
      std::memcpy(&rgb[3 * i], &source[bytes * i], 3);
      if (!alpha.empty()) alpha[i] = source[bytes * i + 3];
    }
  }

  std::int32_t outWidth = width, outHeight = height;
  if (!background) {
    const TextureSize size = PowerOfTwoSize(width, m.height);
    outWidth = size.width;
    outHeight = size.height * frames;
  }
  if (outWidth != width || outHeight != height) {
    std::vector<std::uint8_t> scaled(std::size_t(outWidth) * std::size_t(outHeight) * 3);
    ScaleNearest24(scaled.data(), rgb.empty() ? source : rgb.data(), outWidth, outHeight, width, height, -1, -1);
    rgb.swap(scaled);
    if (!alpha.empty()) {
      std::vector<std::uint8_t> scaledAlpha(std::size_t(outWidth) * std::size_t(outHeight));
      ScaleNearest8(scaledAlpha.data(), alpha.data(), outWidth, outHeight, width, height, -1, -1);
      alpha.swap(scaledAlpha);
    }
  }

  SceneImage image{name, background, {}};
  if (!Encode(rgb.empty() ? source : rgb.data(), outWidth, outHeight, 3, image.bytes)) return false;
  images.push_back(std::move(image));
  if (!alpha.empty()) {
    const std::string maskName = name.substr(0, name.rfind('.')) + ".gif";
    SceneImage mask{maskName, background, {}};
    if (!Encode(alpha.data(), outWidth, outHeight, 1, mask.bytes)) return false;
    images.push_back(std::move(mask));
  }
  return true;
}
