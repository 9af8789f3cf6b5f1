#include "imaging/avi/avi_mjpeg_coder.h"

#include "imaging/jpeg/jpeg_writer.h"

namespace {

// The frame being coded and the one row of R, G, B triples handed to the coder.
struct FrameRows {
  const avi::InfoHeader* header;
  const uint8_t* colors;
  const uint8_t* bits;
  uint64_t stride;
  uint32_t height;
  uint8_t* rgb;
};

// One row of the packed frame as R, G, B triples.
void RowToRgb(const avi::InfoHeader& header, const uint8_t* colors, const uint8_t* row, uint8_t* rgb) {
  for (int32_t x = 0; x < header.width; ++x, rgb += 3) {
    const uint8_t* bgr = nullptr;
    uint8_t unpacked[3];
    switch (header.bitCount) {
      case 8:
        bgr = colors + row[x] * avi::kColorEntryBytes;
        break;
      case 16: {
        const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
        unpacked[0] = uint8_t((v & 0x1F) << 3);
        unpacked[1] = uint8_t(((v >> 5) & 0x1F) << 3);
        unpacked[2] = uint8_t(((v >> 10) & 0x1F) << 3);
        bgr = unpacked;
        break;
      }
      default:
        bgr = row + size_t(x) * (header.bitCount / 8);
        break;
    }
    rgb[0] = bgr[2];
    rgb[1] = bgr[1];
    rgb[2] = bgr[0];
  }
}

const uint8_t* PictureRow(void* source, uint32_t y) {
  const FrameRows& frame = *static_cast<const FrameRows*>(source);
  // The first row of the picture is the last row of a bottom-up frame.
  const uint32_t stored = frame.header->height < 0 ? y : frame.height - 1 - y;
  RowToRgb(*frame.header, frame.colors, frame.bits + frame.stride * stored, frame.rgb);
  return frame.rgb;
}

}  // namespace

bool EncodeMjpegFrame(const avi::InfoHeader& header, const uint8_t* colors, const uint8_t* bits, int quality,
                      std::vector<uint8_t>* jpeg) {
  const uint32_t height = uint32_t(header.height < 0 ? -int64_t(header.height) : header.height);
  std::vector<uint8_t> rgb(size_t(header.width) * 3);
  FrameRows frame{&header, colors, bits, avi::RowStride(header.width, header.bitCount), height, rgb.data()};
  JpegPicture picture;
  picture.width = header.width;
  picture.height = int32_t(height);
  picture.quality = quality;
  picture.row = PictureRow;
  picture.source = &frame;
  return EncodeJpeg(picture, jpeg);
}
