// A series of photo-like JPEG files for the publishing benchmarks: shading, edges and
// mild noise, each picture turned a little further than the one before, so that decoding
// them costs what decoding photos costs. The same series on every run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/libjpeg_direct.h"

// The file of picture `i` (from 0) of a series written by WriteTurningPhotos.
inline std::string TurningPhotoPath(const std::string& folder, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "/p%02d.jpg", i + 1);
  return folder + name;
}

// Writes `count` pictures of width x height into `folder` (p01.jpg, p02.jpg, ...) at
// JPEG quality 90; false when a file cannot be written.
inline bool WriteTurningPhotos(const std::string& folder, int count, int width, int height) {
  std::vector<std::uint8_t> p(std::size_t(width) * height * 3);
  for (int i = 0; i < count; ++i) {
    std::uint32_t x = 12345u + std::uint32_t(i);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
      for (int c = 0; c < width; ++c) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        const int shift = c + i * 111;
        const int shade = ((shift / 97 + y / 61) & 1) * 40;
        p[at++] = std::uint8_t(shift * 180 / (width + count * 111) + shade + (x & 7));
        p[at++] = std::uint8_t(y * 180 / height + (x >> 3 & 7));
        p[at++] = std::uint8_t(90 + shade + (x >> 6 & 15));
      }
    }
    const std::vector<std::uint8_t> jpeg = LibjpegCompressRgb(p.data(), width, height, 90, true);
    std::ofstream file(TurningPhotoPath(folder, i), std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()))) return false;
  }
  return true;
}
