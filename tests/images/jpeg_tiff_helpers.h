// Helpers of the JPEG and TIFF codec tests: running a codec on a file, building images
// from test pixels, and reading the PNM files the outside tools write.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/scratch_folder.h"

// Pixels as tools and codecs exchange them: rows top to bottom, `channels` bytes a pixel.
struct Raster {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> bytes;
};

// Reads a binary PGM (P5) or PPM (P6) of maxval 255; an empty raster when it is neither.
inline Raster ReadPnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Raster r;
  int maxval = 0;
  in >> magic >> r.width >> r.height >> maxval;
  in.get();
  if ((magic != "P5" && magic != "P6") || maxval != 255) return {};
  r.channels = magic == "P5" ? 1 : 3;
  r.bytes.resize(size_t(r.width) * r.height * r.channels);
  in.read(reinterpret_cast<char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
  return in ? r : Raster{};
}

inline void WritePnm(const std::string& path, const Raster& r) {
  std::ofstream out(path, std::ios::binary);
  out << (r.channels == 1 ? "P5" : "P6") << "\n" << r.width << " " << r.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
}

// A seeded picture with smooth gradients, edges and a little noise, so that codecs meet
// both easy and hard content; the same on every platform.
inline Raster TestRaster(int width, int height, int channels, uint32_t seed = 1) {
  Raster r{width, height, channels, std::vector<uint8_t>(size_t(width) * height * channels)};
  uint32_t x = seed * 2654435761u + 7;
  size_t i = 0;
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const int noise = int(x & 7);
      const int block = ((px / 16 + py / 16) & 1) * 60;
      for (int c = 0; c < channels; ++c) {
        const int base = c == 0 ? px * 200 / width : c == 1 ? py * 200 / height : 100 + block;
        r.bytes[i++] = uint8_t(base + noise + (c == 0 ? block / 2 : 0));
      }
    }
  }
  return r;
}

// The image of a codec run on a file: the file outlives the image, and the image frees
// the codec and with it whatever the codec loaded.
template <class Codec>
struct CodecRun {
  explicit CodecRun(const std::string& path) : file(path.c_str()) {
    opened = file.Open(path.c_str(), CDataFile::kModeRead) != 0;
    image.file = &file;
    codec = new Codec(&image);
    image.codec = codec;
  }
  CDataFile file;
  CImageBuf image;
  Codec* codec = nullptr;
  bool opened = false;
};

// Pixels and palette owned by the test, shown to codecs through `image`.
struct TestImage {
  TestImage(const Raster& r, int quality = 100) : pixels(r.bytes) {
    image.width = r.width;
    image.height = r.height;
    image.bytesPerPixel = r.channels;
    image.quality = quality;
    image.pixels = pixels.data();
  }
  void SetPalette(const std::vector<uint8_t>& colours) {
    palette = colours;
    palette.resize(CImageBuf::kPaletteBytes);
    image.palette = palette.data();
  }
  // Saves through a codec of type Codec into `path`; the codec's result (-1: no file).
  template <class Codec>
  int SaveTo(const std::string& path) {
    CDataFile out(path.c_str());
    if (!out.Open(path.c_str(), CDataFile::kModeWrite)) return -1;
    image.file = &out;
    Codec codec(&image);
    const int result = codec.Save();
    codec.Detach();  // the pixels stay the test's
    image.file = nullptr;
    return out.Close() == 0 ? result : -1;
  }
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  CImageBuf image;
};

// The loaded image's pixels as a raster (1-byte images through their palette as RGB when
// `expand` is set).
inline Raster RasterOf(const CImageBuf& image, bool expand = false) {
  Raster r{image.width, image.height, image.bytesPerPixel, {}};
  const size_t count = size_t(image.width) * image.height;
  if (image.pixels == nullptr) return r;
  if (expand && image.bytesPerPixel == 1 && image.palette != nullptr) {
    r.channels = 3;
    for (size_t i = 0; i < count; ++i)
      for (int c = 0; c < 3; ++c) r.bytes.push_back(image.palette[3 * image.pixels[i] + c]);
    return r;
  }
  r.bytes.assign(image.pixels, image.pixels + count * image.bytesPerPixel);
  return r;
}

// Largest and mean absolute difference of two rasters of equal layout.
struct Difference {
  int largest = 0;
  double mean = 0.0;
};
inline Difference Compare(const Raster& a, const Raster& b) {
  Difference d;
  if (a.bytes.size() != b.bytes.size() || a.bytes.empty()) return {256, 256.0};
  uint64_t sum = 0;
  for (size_t i = 0; i < a.bytes.size(); ++i) {
    const int diff = std::abs(int(a.bytes[i]) - int(b.bytes[i]));
    sum += uint64_t(diff);
    d.largest = std::max(d.largest, diff);
  }
  d.mean = double(sum) / double(a.bytes.size());
  return d;
}
