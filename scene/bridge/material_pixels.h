// A material's texture in the table: its frames in the pixel entry (frame f starts at
// f x width x height x bytes per pixel) and its palette. Nothing is read or written
// unless the entry holds all of it.
#pragma once

#include <cstdint>

#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

// A palette: 256 entries of R, G, B.
constexpr std::uint32_t kMaterialPaletteBytes = 256 * 3;

// Bytes of one frame of the material.
std::uint64_t FrameBytes(const CMtl& material);
// Whether `index` may hold the material's pixels: unused so far, or an entry of pixels or
// a shade ramp (never another kind of record, which a damaged material could name).
bool IsPixelEntry(const CDskTbl& table, std::uint16_t index);
// The pixels of frame `frame`, or null when the frame is not below `frames`, the depth is
// not whole bytes or the pixel entry does not hold every frame.
std::uint8_t* FramePixels(CDskTbl& table, const CMtl& material, std::int32_t frame);
// The material's 256 R, G, B palette entries, or null when it has none.
std::uint8_t* MaterialPalette(CDskTbl& table, const CMtl& material);
