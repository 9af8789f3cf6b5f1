#include "authoring/frame_strip_jpeg.h"

#include <cstring>

#include "imaging/jpeg/jpeg_writer.h"
#include "platform/heap.h"

namespace {

// The coder's rows are handed back this many at a time.
constexpr std::uint32_t kReleaseRows = 16;

struct StripRows {
  const FrameStrip* strip;
  std::size_t frameBytes, rowBytes;
  std::uint8_t* pageRow;  // side by side: one row of the picture, pages filled in
  std::uint32_t released;
};

// Row y of the coded picture. The coder has copied the rows above it into its own
// buffers, so the frames' rows above y are no longer needed.
const std::uint8_t* StripRow(void* source, std::uint32_t y) {
  StripRows& rows = *static_cast<StripRows*>(source);
  const FrameStrip& strip = *rows.strip;
  if (!strip.sideBySide) {
    if (y >= rows.released + kReleaseRows) {
      ReleasePagesWithin(strip.frames, rows.rowBytes * y);
      rows.released = y;
    }
    return strip.frames + rows.rowBytes * y;
  }
  if (y >= rows.released + kReleaseRows) {
    for (int i = 0; i < strip.count; ++i) ReleasePagesWithin(strip.frames + rows.frameBytes * i, rows.rowBytes * y);
    rows.released = y;
  }
  const std::size_t offset = std::size_t((strip.pageWidth - strip.width) / 2) * 3;
  for (int i = 0; i < strip.count; ++i) {
    std::memcpy(rows.pageRow + std::size_t(strip.pageWidth) * 3 * i + offset,
                strip.frames + rows.frameBytes * i + rows.rowBytes * y, rows.rowBytes);
  }
  return rows.pageRow;
}

}  // namespace

bool EncodeFrameStrip(const FrameStrip& strip, int quality, std::vector<std::uint8_t>* jpeg) {
  jpeg->clear();
  const std::size_t rowBytes = std::size_t(strip.width) * 3;
  const std::size_t frameBytes = rowBytes * strip.height;
  std::vector<std::uint8_t> pageRow;
  if (strip.sideBySide) {
    if (!TryResize(pageRow, std::size_t(strip.pageWidth) * strip.count * 3)) return false;
    for (std::size_t i = 0; i < pageRow.size(); i += 3) {
      pageRow[i] = strip.page.r;
      pageRow[i + 1] = strip.page.g;
      pageRow[i + 2] = strip.page.b;
    }
  }
  StripRows rows{&strip, frameBytes, rowBytes, pageRow.data(), 0};
  JpegPicture picture;
  picture.width = strip.sideBySide ? strip.pageWidth * strip.count : strip.width;
  picture.height = strip.sideBySide ? strip.height : strip.height * strip.count;
  picture.quality = quality;
  picture.optimizeCoding = true;
  picture.row = StripRow;
  picture.source = &rows;
  const bool coded = EncodeJpeg(picture, jpeg);
  ReleasePagesWithin(strip.frames, frameBytes * strip.count);
  return coded;
}
