/*
 * Locates a material's frames and palette inside table entries, checking index, type and size
 * before handing out a pointer into the entry itself, not a copy.
 */
#include "scene/bridge/material_pixels.h"

std::uint64_t FrameBytes(const CMtl& material) {
  // The widened first factor keeps the product 64-bit; a depth below 8 divides to 0, which
  // FramePixels rejects.
  return std::uint64_t{material.width} * material.height * (material.bitsPerPixel / 8u);
}

bool IsPixelEntry(const CDskTbl& table, std::uint16_t index) {
  if (index == kNoIndex) return false;
  const CDskEntry* entry = table.Entry(index);
  // A missing or dataless entry passes, so true alone does not permit dereferencing it.
  if (!entry || !entry->data) return true;
  const auto type = static_cast<std::uint16_t>(entry->type & 0xFF);
  return type == kEntryPixels || type == kEntryShadeRamp;
}

std::uint8_t* FramePixels(CDskTbl& table, const CMtl& material, std::int32_t frame) {
  const std::uint64_t frameBytes = FrameBytes(material);
  if (frame < 0 || frame >= material.frames || frameBytes == 0 || !table.Exists(material.pixelEntry) ||
      !IsPixelEntry(table, material.pixelEntry))
    return nullptr;
  const CDskEntry& entry = *table.Entry(material.pixelEntry);
  // Every frame must fit: three of 64 x 64 at 8 bits need 12288 bytes, even when frame 0 is
  // wanted.
  if (entry.bytes < std::uint64_t{material.frames} * frameBytes) return nullptr;
  return static_cast<std::uint8_t*>(entry.data) + static_cast<std::size_t>(frame) * frameBytes;
}

std::uint8_t* MaterialPalette(CDskTbl& table, const CMtl& material) {
  if (material.paletteEntry <= 0) return nullptr;
  const auto index = static_cast<std::uint16_t>(material.paletteEntry);
  if (!table.Exists(index)) return nullptr;
  const CDskEntry& entry = *table.Entry(index);
  if ((entry.type & 0xFF) != kEntryPalette || entry.bytes < kMaterialPaletteBytes) return nullptr;
  return static_cast<std::uint8_t*>(entry.data);
}
