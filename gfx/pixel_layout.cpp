/*
 * Translates between raw pixels in a surface's own format and 0xAARRGGBB colours. LayoutOf turns
 * the format's masks into a shift and a width per channel, once, and the decode and encode
 * functions work from that layout alone. Decoding widens each channel to 8 bits and encoding
 * narrows it again, so a round trip from colour to pixel and back can lose low bits. DecodeRow
 * gives the same colours as DecodePixel but has short paths for two common layouts.
 */
#include "gfx/pixel_layout.h"

#include <bit>

namespace gfx {
namespace {

// Counting set bits gives the width only if the mask is one unbroken run: 0x07E0 gives shift 5 and
// 6 bits.
Channel ChannelOf(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  // An absent channel keeps shift 0; countr_zero would return 32 here, too far to shift a 32-bit
  // value.
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  c.bits = std::popcount(mask);
  return c;
}

std::uint32_t Narrow(std::uint32_t value8, const Channel& c) {
  if (c.bits == 0) return 0;
  // Keeps the top bits: 255 in a 5-bit channel becomes 31, and with shift 11 that is 0xF800.
  // Channels wider than 8 bits get zeros below.
  const std::uint32_t v = c.bits >= 8 ? value8 << (c.bits - 8) : value8 >> (8 - c.bits);
  return (v << c.shift) & c.mask;
}

bool IsChannel(const Channel& c, std::uint32_t mask) { return c.mask == mask; }

}  // namespace

PixelLayout LayoutOf(const DDPIXELFORMAT& format) {
  PixelLayout layout;
  if (format.dwFlags & DDPF_PALETTEINDEXED8) {
    layout.bytesPerPixel = 1;
    layout.palettized = true;
    return layout;
  }
  if (format.dwFlags & DDPF_ZBUFFER) {
    const DWORD bits = format.dwRGBBitCount;
    // A 24-bit depth value occupies four bytes, as a 32-bit one does; other depths leave 0, the
    // mark of an unsupported format.
    layout.bytesPerPixel = bits == 16 ? 2 : (bits == 24 || bits == 32) ? 4 : 0;
    return layout;
  }
  if (!(format.dwFlags & DDPF_RGB)) return layout;
  const DWORD bits = format.dwRGBBitCount;
  if (bits != 16 && bits != 32 && bits != 8) return layout;
  layout.bytesPerPixel = static_cast<int>(bits / 8);
  layout.red = ChannelOf(format.dwRBitMask);
  layout.green = ChannelOf(format.dwGBitMask);
  layout.blue = ChannelOf(format.dwBBitMask);
  // Without the flag the alpha mask is ignored and the channel stays at 0 bits, which Widen reads
  // as opaque.
  if (format.dwFlags & DDPF_ALPHAPIXELS) layout.alpha = ChannelOf(format.dwRGBAlphaBitMask);
  return layout;
}

std::uint32_t DecodePixel(std::uint32_t raw, const PixelLayout& layout, const PALETTEENTRY* palette) {
  if (layout.palettized) {
    const std::uint32_t i = raw & 0xFF;
    if (!palette) return 0xFF000000u | (i << 16) | (i << 8) | i;
    const PALETTEENTRY& e = palette[i];
    return 0xFF000000u | (static_cast<std::uint32_t>(e.peRed) << 16) | (static_cast<std::uint32_t>(e.peGreen) << 8) | e.peBlue;
  }
  return (Widen(raw, layout.alpha) << 24) | (Widen(raw, layout.red) << 16) | (Widen(raw, layout.green) << 8) |
         Widen(raw, layout.blue);
}

void DecodeRow(const std::uint8_t* row, int count, const PixelLayout& layout, const PALETTEENTRY* palette,
               std::uint32_t* out) {
  const bool rgb888 = layout.bytesPerPixel == 4 && IsChannel(layout.red, 0xFF0000) &&
                      IsChannel(layout.green, 0xFF00) && IsChannel(layout.blue, 0xFF);
  if (rgb888 && (IsChannel(layout.alpha, 0) || IsChannel(layout.alpha, 0xFF000000u))) {
    // Without alpha bits the alpha is full, else the pixel is its own colour.
    const std::uint32_t fullAlpha = layout.alpha.bits == 0 ? 0xFF000000u : 0;
    for (int x = 0; x < count; ++x) out[x] = LoadRaw(row + 4 * x, 4) | fullAlpha;
    return;
  }
  if (layout.bytesPerPixel == 2 && IsChannel(layout.red, 0xF800) && IsChannel(layout.green, 0x07E0) &&
      IsChannel(layout.blue, 0x001F) && layout.alpha.bits == 0) {
    for (int x = 0; x < count; ++x) {
      const std::uint32_t raw = LoadRaw(row + 2 * x, 2);
      // Same result as Widen without its loop: a green of 32 becomes 128 | 2 = 130, and 63 becomes
      // 255.
      const std::uint32_t r = raw >> 11, g = (raw >> 5) & 63, b = raw & 31;
      out[x] = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    return;
  }
  for (int x = 0; x < count; ++x) out[x] = DecodePixel(LoadRaw(row + x * layout.bytesPerPixel, layout.bytesPerPixel), layout, palette);
}

std::uint32_t EncodePixel(std::uint32_t argb, const PixelLayout& layout) {
  if (layout.palettized) return argb & 0xFF;
  return Narrow((argb >> 24) & 0xFF, layout.alpha) | Narrow((argb >> 16) & 0xFF, layout.red) |
         Narrow((argb >> 8) & 0xFF, layout.green) | Narrow(argb & 0xFF, layout.blue);
}

}  // namespace gfx
