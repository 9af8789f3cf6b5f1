// The print picture as the printer's bitmap, and the pages its columns fill.
#include "app/view/print_picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/image/image_buf.h"
#include "platform/heap.h"

namespace {

// A picture whose pixels (and palette) are blocks of the common heap of exactly their
// size, handed over as a stream would.
CImageBuf* Picture(int width, int height, int bytesPerPixel, std::vector<std::uint8_t> pixels,
                   std::vector<std::uint8_t> palette = {}) {
  auto* picture = new CImageBuf;
  picture->width = width;
  picture->height = height;
  picture->bytesPerPixel = bytesPerPixel;
  picture->pixels = static_cast<std::uint8_t*>(HeapAllocUncleared(pixels.size()));
  std::memcpy(picture->pixels, pixels.data(), pixels.size());
  if (!palette.empty()) {
    palette.resize(CImageBuf::kPaletteBytes);
    picture->palette = static_cast<std::uint8_t*>(HeapAllocUncleared(palette.size()));
    std::memcpy(picture->palette, palette.data(), palette.size());
  }
  return picture;
}

// The bitmap's pixel (x, y from the top) as R, G, B.
std::vector<int> Rgb(const std::vector<std::uint8_t>& bits, const dib::InfoHeader& header, int x, int y) {
  const std::size_t row = dib::RowStride(static_cast<std::uint64_t>(header.width), 24);
  const std::uint8_t* p = &bits[row * static_cast<std::size_t>(header.height - 1 - y) + static_cast<std::size_t>(x) * 3];
  return {p[2], p[1], p[0]};
}

struct DepthCase {
  const char* what;
  int bytesPerPixel;
  std::vector<std::uint8_t> pixels;  // 3 x 2, top row first
  std::vector<std::uint8_t> palette;
  std::vector<std::vector<int>> expected;  // top-left, top-right, bottom-left
};

TEST(PrintPicture, EveryDepthBecomesBottomUpBgrRowsWithoutReadingPastThePixels) {
  const std::vector<DepthCase> cases = {
      {"1 byte through the palette", 1, {0, 1, 2, 2, 1, 0}, {10, 20, 30, 40, 50, 60, 70, 80, 90},
       {{10, 20, 30}, {70, 80, 90}, {70, 80, 90}}},
      {"1 byte without a palette is grey", 1, {0, 128, 255, 7, 8, 9}, {}, {{0, 0, 0}, {255, 255, 255}, {7, 7, 7}}},
      {"2 bytes 5:5:5", 2, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0, 0, 0xFF, 0x7F}, {},
       {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}}},
      {"3 bytes", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, {},
       {{1, 2, 3}, {7, 8, 9}, {10, 11, 12}}},
      {"4 bytes with the alpha left out", 4,
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0}, {},
       {{1, 2, 3}, {7, 8, 9}, {10, 11, 12}}},
  };
  for (const DepthCase& c : cases) {
    CImageBuf* picture = Picture(3, 2, c.bytesPerPixel, c.pixels, c.palette);
    dib::InfoHeader header;
    std::vector<std::uint8_t> bits;
    ASSERT_TRUE(MakePrintDib(*picture, header, bits)) << c.what;
    EXPECT_EQ(header.bitCount, 24) << c.what;
    EXPECT_EQ(header.height, 2) << c.what << ": positive, rows bottom-up";
    EXPECT_EQ(bits.size(), 2u * 12u) << c.what << ": rows padded to 4 bytes";
    EXPECT_EQ(Rgb(bits, header, 0, 0), c.expected[0]) << c.what;
    EXPECT_EQ(Rgb(bits, header, 2, 0), c.expected[1]) << c.what;
    EXPECT_EQ(Rgb(bits, header, 0, 1), c.expected[2]) << c.what;
    FreePrintPicture(picture);  // pixels and palette too: the leak check sees them
  }
}

TEST(PrintPicture, EmptyMalformedAndOversizedPicturesAreRefused) {
  dib::InfoHeader header;
  std::vector<std::uint8_t> bits;
  CImageBuf empty;
  EXPECT_FALSE(MakePrintDib(empty, header, bits));
  CImageBuf* odd = Picture(1, 1, 5, {0, 0, 0, 0, 0});
  EXPECT_FALSE(MakePrintDib(*odd, header, bits));
  FreePrintPicture(odd);
  CImageBuf* huge = Picture(1, 1, 3, {0, 0, 0});
  huge->width = 100000;
  huge->height = 100000;  // claims far more than it holds: refused before allocating
  EXPECT_FALSE(MakePrintDib(*huge, header, bits));
  EXPECT_TRUE(bits.empty());
  huge->width = huge->height = 1;
  FreePrintPicture(huge);
  FreePrintPicture(nullptr);
}

TEST(PrintPicture, TheLastPageIsTheLastTileHoldingPictureColumns) {
  struct Case {
    int width, height, pageWidth, pageHeight;
    std::int64_t tile;
    int pages;
  };
  const Case cases[] = {
      {3000, 1000, 2400, 3200, 750, 4},  // exactly four tiles: no fifth, blank page
      {3001, 1000, 2400, 3200, 750, 5},
      {100, 1000, 2400, 3200, 750, 1},
      {10, 1, 2400, 3200, 1, 10},        // a tile is at least one column
      {640, 480, 0, 0, 640, 1},          // page unknown: the whole width on one page
  };
  for (const Case& c : cases) {
    const std::int64_t tile = PrintTileWidth(c.width, c.height, c.pageWidth, c.pageHeight);
    EXPECT_EQ(tile, c.tile) << c.width << " x " << c.height;
    EXPECT_EQ(PrintPageCount(c.width, tile), c.pages) << c.width << " x " << c.height;
  }
}

}  // namespace
