/*
 * Decodes one JPEG from memory into a packed 24-bit bitmap. The image's header is read first, so
 * the output size is checked against the caller's limit before the frame is allocated and filled
 * line by line. libjpeg errors jump back to one setjmp branch, which releases the decompressor and
 * empties the frame.
 */
#include "platform/avi/avi_mjpeg.h"

#include "platform/jpeg_error_jump.h"

namespace avi {
namespace {

struct Decoder {
  JpegErrorJump error;
  jpeg_decompress_struct info;
};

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
  // The limit covers the rows alone, without the bitmap header. The frame is still empty here, so
  // only the decompressor needs releasing.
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

}  // namespace avi
