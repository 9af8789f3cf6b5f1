/*
 * Converts uncompressed device-independent bitmaps to RGB images one pixel at a time.
 * ImageFromPackedDib validates the header against the byte count, locates the colour table and the
 * rows, and passes them to ImageFromDib, which checks the rectangle and copies it from the top row
 * down through ReadPixel. Only the packed entry knows how long its buffer is; a direct caller of
 * ImageFromDib must supply rows and a table as long as the header declares.
 */
#include "ui/dib_image.h"

namespace {

// Entries of the colour table a header declares (0 when it has none).
std::uint64_t ColorEntries(const dib::InfoHeader& header) {
  if (header.bitCount > 8) return 0;
  // A count of 0 means a full table: 4 bits give 1 << 4 = 16 entries.
  return header.colorsUsed != 0 ? header.colorsUsed : std::uint64_t{1} << header.bitCount;
}

// ReadPixel's default branch relies on this check: only 1, 4 and 8 bits get there, and then the
// table is not null.
bool KnownLayout(const dib::InfoHeader& header, const std::uint8_t* colors) {
  switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
      return colors != nullptr;
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// One pixel of a stored row as R, G, B.
void ReadPixel(const std::uint8_t* row, int x, const dib::InfoHeader& header, const std::uint8_t* colors,
               std::uint64_t entries, unsigned char* out) {
  switch (header.bitCount) {
    case 16: {
      const unsigned value = row[2 * x] | (row[2 * x + 1] << 8);
      // Copying the top three bits into the low ones spreads 0..31 over the whole 0..255: 31
      // becomes 248 | 7 = 255, while a plain shift would stop at 248.
      const auto Expand = [](unsigned five) { return static_cast<unsigned char>((five << 3) | (five >> 2)); };
      out[0] = Expand((value >> 10) & 0x1F);
      out[1] = Expand((value >> 5) & 0x1F);
      out[2] = Expand(value & 0x1F);
      return;
    }
    case 24:
    case 32: {
      // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is ignored.
      const std::uint8_t* in = row + static_cast<std::size_t>(x) * (header.bitCount / 8);
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      return;
    }
    default: {
      const unsigned bitsPerPixel = header.bitCount;
      const std::uint64_t bit = static_cast<std::uint64_t>(x) * bitsPerPixel;
      // The leftmost pixel sits in the highest bits. With 4 bits and x = 3, bit is 12, so byte 1
      // is read with shift 8 - 4 - 4 = 0, its low half.
      const unsigned shift = 8 - bitsPerPixel - static_cast<unsigned>(bit % 8);
      const unsigned index = (row[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
      if (index >= entries) {
        out[0] = out[1] = out[2] = 0;
        return;
      }
      const std::uint8_t* entry = colors + 4 * index;
      out[0] = entry[2];
      out[1] = entry[1];
      out[2] = entry[0];
      return;
    }
  }
}

}  // namespace

wxImage ImageFromDib(const void* bits, const dib::InfoHeader& header, const std::uint8_t* colors, int xSrc,
                     int ySrc, int widthSrc, int heightSrc) {
  if (!bits || header.compression != 0 || !KnownLayout(header, colors)) return wxImage();
  const int width = header.width;
  const int height = header.height < 0 ? -header.height : header.height;
  if (width <= 0 || height <= 0 || widthSrc <= 0 || heightSrc <= 0 || xSrc < 0 || ySrc < 0 ||
      xSrc + widthSrc > width || ySrc + heightSrc > height) {
    return wxImage();
  }
  // The stride follows from the full bitmap width, not from widthSrc, since narrower rectangles
  // still step over whole stored rows.
  const std::uint64_t stride = dib::RowStride(static_cast<std::uint64_t>(width), header.bitCount);
  const std::uint64_t entries = ColorEntries(header);
  const auto* base = static_cast<const std::uint8_t*>(bits);
  // The pixels are left uninitialised (false) because the loop below writes each of them.
  wxImage image(widthSrc, heightSrc, false);
  unsigned char* out = image.GetData();
  for (int y = 0; y < heightSrc; ++y) {
    const int row = ySrc + y;  // from the top
    // In a bottom-up bitmap of height 10, row 0 from the top is stored row 9; a negative height
    // stores the rows from the top already.
    const int stored = header.height > 0 ? height - 1 - row : row;
    const std::uint8_t* in = base + stride * static_cast<std::uint64_t>(stored);
    for (int x = 0; x < widthSrc; ++x, out += 3) ReadPixel(in, xSrc + x, header, colors, entries, out);
  }
  return image;
}

wxImage ImageFromPackedDib(const std::uint8_t* packed, std::size_t bytes) {
  if (!packed || bytes < dib::kInfoHeaderBytes) return wxImage();
  const dib::InfoHeader header = dib::ReadInfoHeader(packed);
  // INT32_MIN is refused because ImageFromDib negates the height as an int, where that value has
  // no positive counterpart.
  if (header.size < dib::kInfoHeaderBytes || header.size > bytes || header.width <= 0 || header.height == 0 ||
      header.height == INT32_MIN) {
    return wxImage();
  }
  const std::uint64_t table = ColorEntries(header) * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(header.height < 0 ? -std::int64_t{header.height} : header.height);
  const std::uint64_t need = header.size + table + dib::RowStride(static_cast<std::uint64_t>(header.width), header.bitCount) * rows;
  if (need > bytes) return wxImage();
  // The header's own size places the table, so headers longer than the minimum work too. With no
  // table a null goes in, which KnownLayout accepts only for 16, 24 and 32 bits.
  return ImageFromDib(packed + header.size + table, header, table ? packed + header.size : nullptr, 0, 0, header.width,
                      static_cast<int>(rows));
}
