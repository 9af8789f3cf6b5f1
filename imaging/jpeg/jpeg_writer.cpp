/*
 * Turns rows of R, G, B into a JPEG stream. CompressJpeg does the coding for whatever destination
 * `info` has, and EncodeJpeg wraps it with a memory destination and its own error jump, so a
 * libjpeg failure becomes a false return.
 */
#include "imaging/jpeg/jpeg_writer.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct MemoryEncoder {
  JpegErrorJump error;
  jpeg_compress_struct info;
  unsigned char* out = nullptr;  // libjpeg's growing buffer
  unsigned long outSize = 0;
};

}  // namespace

void CompressJpeg(j_compress_ptr info, const JpegPicture& picture) {
  info->image_width = JDIMENSION(picture.width);
  info->image_height = JDIMENSION(picture.height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // Needs in_color_space set already, and resets density, quality and Huffman settings, so the
  // picture's own values must follow it.
  jpeg_set_defaults(info);
  if (picture.dpi != 0.0f) {
    // Truncated to the integer the JFIF field holds; a value outside its range (or not a
    // number) is brought into it first, as converting it would be undefined.
    const float dpi = picture.dpi > 0.0f ? std::min(picture.dpi, 65535.0f) : 0.0f;
    const UINT16 density = UINT16(dpi);
    info->density_unit = kJfifDotsPerInch;
    info->X_density = density;
    info->Y_density = density;
  }
  info->optimize_coding = picture.optimizeCoding ? TRUE : FALSE;
  // TRUE holds the quantization values to 255, as baseline JPEG requires even at low quality.
  jpeg_set_quality(info, picture.quality, TRUE);
  jpeg_start_compress(info, TRUE);
  const size_t stride = size_t(picture.width) * 3;
  while (info->next_scanline < info->image_height) {
    const uint32_t y = info->next_scanline;
    JSAMPROW row = const_cast<JSAMPROW>(picture.row ? picture.row(picture.source, y) : picture.pixels + y * stride);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
}

bool EncodeJpeg(const JpegPicture& picture, std::vector<uint8_t>* jpeg) {
  jpeg->clear();
  MemoryEncoder e;
  UseJpegErrorJump(reinterpret_cast<j_common_ptr>(&e.info), e.error);
  if (setjmp(e.error.jump)) {
    jpeg_destroy_compress(&e.info);
    std::free(e.out);
    return false;
  }
  // Creating can fail too, so the jump is set before it.
  jpeg_create_compress(&e.info);
  jpeg_mem_dest(&e.info, &e.out, &e.outSize);
  CompressJpeg(&e.info, picture);
  jpeg_destroy_compress(&e.info);
  // The finished buffer comes from malloc and does not belong to the compressor, so it outlives
  // jpeg_destroy_compress.
  jpeg->assign(e.out, e.out + e.outSize);
  std::free(e.out);
  return true;
}
