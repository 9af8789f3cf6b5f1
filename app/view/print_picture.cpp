/*
 * Prepares a picture for printing: MakePrintDib converts its pixels to a bottom-up 24-bit bitmap,
 * and the two page functions cut its width into page-wide tiles. PrintPageCount expects the tile
 * width that PrintTileWidth returns. FreePrintPicture releases the picture, which the conversion
 * leaves unchanged.
 */
#include "app/view/print_picture.h"

#include "imaging/image/image_buf.h"
#include "platform/heap.h"

void FreePrintPicture(CImageBuf* picture) {
  if (!picture) return;
  if (!picture->codec) {
    HeapFree(picture->pixels);
    HeapFree(picture->palette);
    picture->pixels = nullptr;
    picture->palette = nullptr;
  }
  delete picture;
}

bool MakePrintDib(const CImageBuf& picture, dib::InfoHeader& header, std::vector<std::uint8_t>& bits) {
  const std::int32_t width = picture.width;
  const std::int32_t height = picture.height;
  const std::int32_t depth = picture.bytesPerPixel;
  if (width <= 0 || height <= 0 || depth < 1 || depth > 4 || !picture.pixels) return false;
  const std::uint64_t stride = dib::RowStride(static_cast<std::uint64_t>(width), 24);
  // Taken in 64 bits, where the product of even the largest width and height fits. All checks come
  // before the first write, so a refusal leaves `header` and `bits` as they were.
  if (stride * static_cast<std::uint64_t>(height) > kLargestPrintBytes) return false;

  header = dib::InfoHeader{};
  header.width = width;
  header.height = height;
  header.bitCount = 24;
  bits.assign(stride * static_cast<std::uint64_t>(height), 0);
  // Source rows are read top first and without padding between them, unlike the output rows.
  const std::size_t sourceRow = static_cast<std::size_t>(width) * static_cast<std::size_t>(depth);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = picture.pixels + sourceRow * static_cast<std::size_t>(y);
    std::uint8_t* out = bits.data() + stride * static_cast<std::uint64_t>(height - 1 - y);
    for (std::int32_t x = 0; x < width; ++x, in += depth, out += 3) {
      std::uint8_t r, g, b;
      if (depth == 1) {
        const std::uint8_t* entry = picture.palette ? picture.palette + in[0] * 3 : nullptr;
        r = entry ? entry[0] : in[0];
        g = entry ? entry[1] : in[0];
        b = entry ? entry[2] : in[0];
      } else if (depth == 2) {
        const unsigned v = in[0] | (in[1] << 8);
        // Scales 5 bits to 8 so that 31 becomes 255 and 16 becomes 131; the top bit of the pixel
        // is ignored.
        r = static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31);
        g = static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31);
        b = static_cast<std::uint8_t>((v & 31) * 255 / 31);
      } else {
        r = in[0];
        g = in[1];
        b = in[2];
      }
      out[0] = b;
      out[1] = g;
      out[2] = r;
    }
  }
  return true;
}

std::int64_t PrintTileWidth(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t pageWidth,
                            std::int32_t pageHeight) {
  if (pageWidth <= 0 || pageHeight <= 0) return pictureWidth > 0 ? pictureWidth : 1;
  // A 600 by 800 page and a picture 400 high give 600 * 400 / 800 = 300 columns. The product is
  // 64-bit because two 32-bit sizes can overflow.
  const std::int64_t tile = static_cast<std::int64_t>(pageWidth) * pictureHeight / pageHeight;
  return tile > 0 ? tile : 1;
}

std::int32_t PrintPageCount(std::int32_t pictureWidth, std::int64_t tileWidth) {
  if (pictureWidth <= 0 || tileWidth <= 0) return 1;
  // Rounds up, so a partly filled last tile gets its page: 1000 columns in tiles of 300 need 4.
  return static_cast<std::int32_t>((pictureWidth + tileWidth - 1) / tileWidth);
}
