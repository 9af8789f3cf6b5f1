#include "platform/avi/avi_mjpeg.h"

#include <cstdlib>
#include <cstring>

#include "platform/jpeg_error_jump.h"

namespace avi {
namespace {

struct Decoder {
  JpegErrorJump error;
  jpeg_decompress_struct info;
};

struct Encoder {
  JpegErrorJump error;
  jpeg_compress_struct info;
  unsigned char* out = nullptr;  // libjpeg's buffer when it outgrew ours
  unsigned long outSize = 0;
};

// One row of the packed frame as B, G, R triples.
void RowToBgr(const InfoHeader& header, const uint8_t* colors, const uint8_t* row, uint8_t* bgr) {
  for (int32_t x = 0; x < header.width; ++x, bgr += 3) {
    switch (header.bitCount) {
      case 8:
        std::memcpy(bgr, colors + row[x] * kColorEntryBytes, 3);
        break;
      case 16: {
        const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
        bgr[0] = uint8_t((v & 0x1F) << 3);
        bgr[1] = uint8_t(((v >> 5) & 0x1F) << 3);
        bgr[2] = uint8_t(((v >> 10) & 0x1F) << 3);
        break;
      }
      default:
        std::memcpy(bgr, row + size_t(x) * (header.bitCount / 8), 3);
        break;
    }
  }
}

}  // namespace

bool DecodeMjpegFrame(const uint8_t* data, size_t size, size_t maxBytes, std::vector<uint8_t>* frame) {
  frame->clear();
  Decoder d;
  UseJpegErrorJump(reinterpret_cast<j_common_ptr>(&d.info), d.error);
  if (setjmp(d.error.jump)) {
    jpeg_destroy_decompress(&d.info);
    frame->clear();
    return false;
  }
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.info, TRUE);
  // Frames commonly leave out the standard Huffman tables; libjpeg-turbo then uses them.
  d.info.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&d.info);
  const uint64_t stride = RowStride(d.info.output_width, 24);
  const uint64_t bytes = stride * d.info.output_height;
  if (bytes > maxBytes || d.info.output_width > uint32_t(INT32_MAX) ||
      d.info.output_height > uint32_t(INT32_MAX)) {
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  frame->assign(kInfoHeaderBytes + bytes, 0);
  InfoHeader header;
  header.width = int32_t(d.info.output_width);
  header.height = int32_t(d.info.output_height);
  header.bitCount = 24;
  header.imageSize = uint32_t(bytes);
  WriteInfoHeader(header, frame->data());
  jpeg_start_decompress(&d.info);
  uint8_t* bits = frame->data() + kInfoHeaderBytes;
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = bits + stride * (d.info.output_height - 1 - d.info.output_scanline);
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  jpeg_destroy_decompress(&d.info);
  return true;
}

bool EncodeMjpegFrame(const InfoHeader& header, const uint8_t* colors, const uint8_t* bits,
                      int quality, std::vector<uint8_t>* jpeg) {
  const uint64_t stride = RowStride(header.width, header.bitCount);
  const uint32_t height = uint32_t(header.height < 0 ? -int64_t(header.height) : header.height);
  std::vector<uint8_t> bgr(size_t(header.width) * 3);
  // Ample room for any baseline JPEG of the frame, so libjpeg never has to grow it.
  jpeg->assign(size_t(header.width) * height * 6 + 4096, 0);
  Encoder e;
  UseJpegErrorJump(reinterpret_cast<j_common_ptr>(&e.info), e.error);
  e.out = jpeg->data();
  e.outSize = static_cast<unsigned long>(jpeg->size());
  if (setjmp(e.error.jump)) {
    jpeg_destroy_compress(&e.info);
    if (e.out != jpeg->data()) std::free(e.out);
    jpeg->clear();
    return false;
  }
  jpeg_create_compress(&e.info);
  jpeg_mem_dest(&e.info, &e.out, &e.outSize);
  e.info.image_width = JDIMENSION(header.width);
  e.info.image_height = height;
  e.info.input_components = 3;
  e.info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&e.info);
  jpeg_set_quality(&e.info, quality, TRUE);
  jpeg_start_compress(&e.info, TRUE);
  while (e.info.next_scanline < height) {
    // The first row of the picture is the last row of a bottom-up frame.
    const uint32_t source = header.height < 0 ? e.info.next_scanline : height - 1 - e.info.next_scanline;
    RowToBgr(header, colors, bits + stride * source, bgr.data());
    JSAMPROW row = bgr.data();
    jpeg_write_scanlines(&e.info, &row, 1);
  }
  jpeg_finish_compress(&e.info);
  jpeg_destroy_compress(&e.info);
  if (e.out != jpeg->data()) {
    jpeg->assign(e.out, e.out + e.outSize);
    std::free(e.out);
  } else {
    jpeg->resize(e.outSize);
  }
  return true;
}

}  // namespace avi
