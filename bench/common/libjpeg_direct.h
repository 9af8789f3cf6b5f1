// libjpeg used directly on R, G, B pictures in memory: the floor the benchmarks hold the
// codecs and loaders against, and the maker of their JPEG inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// The JPEG file of `height` rows of `width` R, G, B pixels at `rgb`. `optimizeCoding`
// builds Huffman tables for this picture instead of using the standard ones.
inline std::vector<std::uint8_t> LibjpegCompressRgb(const std::uint8_t* rgb, int width, int height, int quality,
                                                    bool optimizeCoding) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  c.optimize_coding = optimizeCoding ? TRUE : FALSE;
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  const std::size_t stride = std::size_t(width) * 3;
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(rgb) + std::size_t(c.next_scanline) * stride;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

// Decodes `jpeg` into `pixels` (resized to fit, rows of the picture's components one
// after the other); returns the number of bytes decoded.
inline std::size_t LibjpegDecompress(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& pixels) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  const std::size_t stride = std::size_t(d.output_width) * d.output_components;
  pixels.resize(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels.data() + std::size_t(d.output_scanline) * stride;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return pixels.size();
}
