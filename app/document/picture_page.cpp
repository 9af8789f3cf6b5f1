/*
 * Turns a picture in memory into a scene table. The pixels are copied unchanged into one entry, a
 * material record in another entry describes them, and a picture of one byte per pixel with a
 * palette gets a third entry for its colours. The parts are tied together by index: the table
 * names the material's entry, and the material names those of the pixels and the palette. After a
 * false result the table may be partly filled, so the caller discards it.
 */
#include "app/document/picture_page.h"

#include <cstring>
#include <limits>

#include "imaging/image/image_buf.h"
#include "vxq/dsk_table.h"
#include "vxq/entry_types.h"
#include "vxq/scene_records.h"

namespace {

// A page adds at most three entries: material, pixels and palette.
constexpr std::uint16_t kPageCapacity = 10;
constexpr std::uint16_t kPageGrowStep = 5;
constexpr std::uint16_t kPaletteColours = 256;
constexpr std::uint16_t kFramePeriod = 50;

}  // namespace

bool BuildPicturePage(const CImageBuf& picture, CDskTbl& table) {
  // Taken in 64 bits because the sides alone allow more than 32 can hold: 65535 x 65535 at 3 bytes
  // is about 12.9 billion. A negative side gives a meaningless product here, but the sign tests
  // below reject it.
  const std::uint64_t bytes = std::uint64_t(picture.width) * std::uint64_t(picture.height) * std::uint64_t(picture.bytesPerPixel);
  if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || picture.bytesPerPixel <= 0 ||
      picture.width > std::numeric_limits<std::uint16_t>::max() ||
      picture.height > std::numeric_limits<std::uint16_t>::max() || bytes > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  if (!table.Init(kPageCapacity, kPageGrowStep)) return false;
  const std::uint16_t materialEntry = table.Add(1, sizeof(CMtl), kEntryMaterials);
  // The copy below fills all `bytes` of this entry, so its initial content does not matter.
  const std::uint16_t pixelEntry = table.AddUncleared(1, static_cast<std::uint32_t>(bytes), kEntryPixels);
  if (materialEntry == kNoIndex || pixelEntry == kNoIndex) return false;
  table.materialEntry = materialEntry;
  std::memcpy(table.Entry(pixelEntry)->data, picture.pixels, bytes);

  CMtl& material = table.Records<CMtl>(materialEntry)[0];
  material.specular = {255, 255, 255};
  material.diffuse = {255, 255, 255};
  material.flags = 2 /* kind */ | mtlflag::textured | mtlflag::background;
  material.bitsPerPixel = static_cast<std::uint8_t>(picture.bytesPerPixel * 8);
  material.width = static_cast<std::uint16_t>(picture.width);
  material.height = static_cast<std::uint16_t>(picture.height);
  material.frames = 1;
  material.unused43 = 1;
  material.framePeriod = kFramePeriod;
  material.pixelEntry = pixelEntry;
  // This stays for a picture without a palette; the slot is signed, hence the cast.
  material.paletteEntry = static_cast<std::int16_t>(kNoIndex);
  material.mapEntry = kNoIndex;
  material.extraEntry = kNoIndex;
  if (picture.bytesPerPixel == 1 && picture.palette) {
    const std::uint16_t paletteEntry = table.Add(kPaletteColours, 3, kEntryPalette);
    if (paletteEntry == kNoIndex) return false;
    std::memcpy(table.Entry(paletteEntry)->data, picture.palette, CImageBuf::kPaletteBytes);
    material.paletteEntry = static_cast<std::int16_t>(paletteEntry);
  }
  return true;
}
