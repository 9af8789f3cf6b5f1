/*
 * Turns the device's pixel formats into records and works out how large textures may be.
 * EnumTextureFormats empties the table, then the device calls OfferFormat, which appends usable
 * formats and moves the requested index. The current index changes only in SelectTextureFormat, so
 * a selection has to follow an enumeration before CurrentTextureFormat can be relied on.
 * BudgetTextureSize is separate and depends on g_textureTable being set.
 */
#include "Render/Direct3D/texture_formats.h"

#include <bit>
#include <cstring>

#include "Render/Direct3D/render_step.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"
#include "vxq/texture_budget.h"

TextureFormat g_textureFormats[kMaxTextureFormats];
CD3DResult g_textureResult;
CDskTbl* g_textureTable = nullptr;

namespace {

constexpr DWORD kSkippedFormatFlags = DDPF_ALPHA | DDPF_PALETTEINDEXED4 | DDPF_LUMINANCE | DDPF_BUMPDUDV;

// Bits counted upward from the mask's lowest set bit, and that bit's position.
void MaskBits(DWORD mask, std::int32_t& bits, std::int32_t& shift) {
  // An empty mask has no lowest bit: countr_zero would give 32, and shifting a DWORD by 32 is
  // undefined.
  if (mask == 0) {
    bits = shift = 0;
    return;
  }
  // For the mask 0xF800 the shift is 11, and the remaining 0x1F gives 5 bits.
  shift = std::countr_zero(mask);
  bits = std::countr_one(mask >> shift);
}

int ChannelTotal(const TextureFormat& f) { return f.redBits + f.greenBits + f.blueBits + f.alphaBits; }

struct Enumeration {
  int bestTotal = 0;
};

HRESULT OfferFormat(DDPIXELFORMAT* format, void* context) {
  auto* state = static_cast<Enumeration*>(context);
  // Cancelling stops the enumeration once the table is full, so the index taken below stays within
  // the array.
  if (g_textureFormatCount >= kMaxTextureFormats) return D3DENUMRET_CANCEL;
  const DWORD flags = format->dwFlags;
  if (flags & kSkippedFormatFlags) return D3DENUMRET_OK;
  const bool indexed = (flags & DDPF_PALETTEINDEXED8) != 0;
  if (!indexed && (format->dwRBitMask == 0 || format->dwGBitMask == 0 || format->dwBBitMask == 0)) return D3DENUMRET_OK;
  // Alpha is accepted only as the top byte of a 32-bit pixel; 4-4-4-4 and 1-5-5-5 formats are
  // passed over.
  if ((flags & DDPF_ALPHAPIXELS) && !(format->dwRGBAlphaBitMask == 0xFF000000u && format->dwRGBBitCount == 32)) {
    return D3DENUMRET_OK;
  }
  const int index = g_textureFormatCount++;
  const TextureFormat& record = g_textureFormats[index] = MakeTextureFormat(*format);
  // The first accepted record is the provisional choice even when palettized; with the total at 0,
  // the first RGB format replaces it.
  if (g_requestedTextureFormat == -1) {
    g_requestedTextureFormat = index;
    state->bestTotal = 0;
  }
  // The >= lets a later format win a tie: channel totals of 15, 16 and 16 select the third.
  if (!record.palettized && ChannelTotal(record) >= state->bestTotal) {
    g_requestedTextureFormat = index;
    state->bestTotal = ChannelTotal(record);
  }
  return D3DENUMRET_OK;
}

}  // namespace

TextureFormat MakeTextureFormat(const DDPIXELFORMAT& format) {
  TextureFormat record;
  // Clearing the whole record leaves all channel bits and shifts at 0 when the palettized branch
  // returns early.
  std::memset(&record, 0, sizeof record);
  record.pixelFormat = format;
  if (format.dwFlags & DDPF_PALETTEINDEXED8) {
    record.palettized = 1;
    record.bitCount = 8;
    return record;
  }
  record.bitCount = static_cast<std::int32_t>(format.dwRGBBitCount);
  MaskBits(format.dwRBitMask, record.redBits, record.redShift);
  MaskBits(format.dwGBitMask, record.greenBits, record.greenShift);
  MaskBits(format.dwBBitMask, record.blueBits, record.blueShift);
  MaskBits(format.dwRGBAlphaBitMask, record.alphaBits, record.alphaShift);
  return record;
}

CD3DResult EnumTextureFormats(IDirect3DDevice3* device) {
  g_requestedTextureFormat = -1;
  g_textureFormatCount = 0;
  Enumeration state;
  const HRESULT code = device ? device->EnumTextureFormats(OfferFormat, &state) : kRenderNotInitialized;
  g_textureResult = CD3DResult::Caused(code);
  if (code != 0) Chain(g_textureResult, "Enumeration of texture formats failed");
  return g_textureResult;
}

CD3DResult SelectTextureFormat(const DDPIXELFORMAT& format) {
  if (g_textureFormatCount == 0) return g_textureResult = CD3DResult::Caused(kRenderInvalidParameters);
  for (int i = 0; i < g_textureFormatCount; ++i) {
    const DDPIXELFORMAT& f = g_textureFormats[i].pixelFormat;
    // The format flags take no part in the match. When nothing matches, the current index keeps
    // its earlier value.
    if (f.dwRGBBitCount == format.dwRGBBitCount && f.dwRBitMask == format.dwRBitMask &&
        f.dwGBitMask == format.dwGBitMask && f.dwBBitMask == format.dwBBitMask &&
        f.dwRGBAlphaBitMask == format.dwRGBAlphaBitMask) {
      g_currentTextureFormat = i;
      return g_textureResult = CD3DResult::Caused(0);
    }
  }
  return g_textureResult = CD3DResult::Caused(kRenderObjectNotFound);
}

const TextureFormat* CurrentTextureFormat() {
  // The upper bound also catches an index kept from an earlier enumeration that found more
  // formats.
  if (g_currentTextureFormat < 0 || g_currentTextureFormat >= g_textureFormatCount) return nullptr;
  return &g_textureFormats[g_currentTextureFormat];
}

std::uint32_t NextPowerOfTwo(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n && p < 0x80000000u) p <<= 1;
  // The loop stops doubling at the top bit, because another shift would give 0 and never end; a
  // larger n therefore gets 0x80000000. An n of 300 gives 512.
  return p < n ? 0x80000000u : p;
}

std::uint32_t BudgetTextureSize(std::uint32_t totalMegabytes) {
  if (!g_textureTable) return kLargestTextureSide;
  const auto materials = g_textureTable->Records<CMtl>(g_textureTable->materialEntry);
  if (materials.empty()) return kLargestTextureSide;
  return TextureSideWithinBudget(totalMegabytes, [&](std::uint32_t side) {
    std::uint64_t bytes = 0;
    for (const CMtl& m : materials) {
      // The entry is read as signed, so values from 0x8000 up count as having no image, like 0.
      if (!(m.flags & mtlflag::textured) || static_cast<std::int16_t>(m.pixelEntry) <= 0) continue;
      // Each side is capped on its own: a 1024 x 256 image tried at side 512 counts as 512 x 256 x
      // 6 = 786432 bytes. The 64-bit start keeps the product from overflowing.
      bytes += std::uint64_t{m.width < side ? m.width : side} * (m.height < side ? m.height : side) *
               kTextureBytesPerTexel;
    }
    return bytes;
  });
}
