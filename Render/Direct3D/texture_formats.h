// The device's texture pixel formats as the plug-in uses them: one record per usable format,
// the format the enumeration recommends and the one new textures are made in, plus the size
// rules of texture creation (powers of two and the video-memory budget).
#pragma once

#include <cstdint>

#include "Render/Direct3D/d3d_result.h"
#include "Render/Direct3D/texture_format_state.h"
#include "gfx/d3d.h"

class CDskTbl;

struct TextureFormat {
  DDPIXELFORMAT pixelFormat;
  std::int32_t palettized;  // 1 for an 8-bit palette-indexed format
  std::int32_t bitCount;    // 8 when palettized, else the RGB bit count
  std::int32_t redBits, greenBits, blueBits, alphaBits;
  std::int32_t redShift, greenShift, blueShift, alphaShift;
};

constexpr int kMaxTextureFormats = 19;

// The records of the formats; g_textureFormatCount of them are in use.
extern TextureFormat g_textureFormats[kMaxTextureFormats];
// The outcome of the last texture operation.
extern CD3DResult g_textureResult;
// The table whose images the texture callbacks read; a material sets it before loading.
extern CDskTbl* g_textureTable;

// A record of the format: bit counts and shifts of its channel masks, or palettized.
TextureFormat MakeTextureFormat(const DDPIXELFORMAT& format);
// Rebuilds the table from the device's formats and picks the requested one: the last of the
// richest RGB formats, or the first format when only palettized ones exist.
CD3DResult EnumTextureFormats(IDirect3DDevice3* device);
// Makes the first record with the format's bit count and masks current:
// kRenderObjectNotFound when none matches, kRenderInvalidParameters when the table is empty.
CD3DResult SelectTextureFormat(const DDPIXELFORMAT& format);
// The current record, or null when none is chosen.
const TextureFormat* CurrentTextureFormat();

// The smallest power of two at least n (1 for n up to 1).
std::uint32_t NextPowerOfTwo(std::uint32_t n);
// The largest texture side (2048 halved) at which all textured materials of the texture
// table fit, at 6 bytes a texel, into totalMegabytes of video memory.
std::uint32_t BudgetTextureSize(std::uint32_t totalMegabytes);
