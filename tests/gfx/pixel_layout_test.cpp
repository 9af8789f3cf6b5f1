// Whole rows of pixels decode as each pixel decodes alone, in every layout a texture has.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/gfx_world.h"
#include "gfx/pixel_layout.h"

namespace {

TEST(DecodeRow, GivesDecodePixelOfEachPixel) {
  // The texture formats a device offers, and 8-bit palette indices.
  gfx::DriverConfig driver = gfx::DefaultWorld().drivers[0];
  driver.paletteTextures = true;
  const std::vector<DDPIXELFORMAT> formats = gfx::TextureFormats(driver);
  PALETTEENTRY palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
  for (const DDPIXELFORMAT& format : formats) {
    SCOPED_TRACE(format.dwRBitMask);
    const gfx::PixelLayout layout = gfx::LayoutOf(format);
    const int bytes = layout.bytesPerPixel;
    // Every 16-bit value; for 32 bits values whose bytes all vary.
    const int count = 65536;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(count) * bytes);
    for (int i = 0; i < count; ++i)
      gfx::StoreRaw(&row[static_cast<std::size_t>(i) * bytes], bytes,
                    bytes == 4 ? static_cast<std::uint32_t>(i) * 2654435761u : static_cast<std::uint32_t>(i));
    std::vector<std::uint32_t> decoded(count);
    gfx::DecodeRow(row.data(), count, layout, palette, decoded.data());
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(decoded[i], gfx::DecodePixel(gfx::LoadRaw(&row[static_cast<std::size_t>(i) * bytes], bytes), layout, palette))
          << i;
  }
}

}  // namespace
