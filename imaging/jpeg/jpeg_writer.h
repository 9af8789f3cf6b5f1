// Baseline JPEG coding of R, G, B rows through libjpeg: the one coder behind the image
// codec's saves, the clips' Motion-JPEG frames and the movies' samples.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/jpeg_error_jump.h"

// The largest side libjpeg codes (its JPEG_MAX_DIMENSION).
inline constexpr int32_t kMaxJpegSide = 65500;
// The JFIF density unit of dots per inch.
inline constexpr int kJfifDotsPerInch = 1;

// A picture to code, handed over row by row.
struct JpegPicture {
  int32_t width = 0;
  int32_t height = 0;
  int quality = 90;             // libjpeg's scale, 1-100
  bool optimizeCoding = false;  // Huffman tables fitted to the picture (a second pass)
  float dpi = 0.0f;             // written as the JFIF density unless 0
  // The rows: height rows of width R, G, B triples, top first, packed in `pixels`; or,
  // when `row` is set, row(source, y) gives row y (0 is the top), possibly in one buffer
  // it reuses. `row` runs while libjpeg's errors can jump: it may hold only trivially
  // destructible locals.
  const uint8_t* pixels = nullptr;
  const uint8_t* (*row)(void* source, uint32_t y) = nullptr;
  void* source = nullptr;
};

// Codes `picture` through `info`, which the caller has created and given a destination,
// with its error jump set: libjpeg's errors jump there. The stream is finished, `info`
// stays for the caller to destroy.
void CompressJpeg(j_compress_ptr info, const JpegPicture& picture);

// Codes `picture` into `jpeg`, replacing its contents. false, `jpeg` empty, when libjpeg
// fails.
bool EncodeJpeg(const JpegPicture& picture, std::vector<uint8_t>* jpeg);
