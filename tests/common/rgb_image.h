// An 8-bit RGB picture read through ImageMagick (any file or stream `convert` reads, a
// window's screenshot among them), and its pixels compared with a tolerance per channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

// Every channel within `tolerance` of the other's.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class RgbImage {
 public:
  RgbImage() = default;
  RgbImage(int width, int height, std::vector<std::uint8_t> rgb)
      : width_(width), height_(height), rgb_(std::move(rgb)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The pixel at (x, y) from the top left; black outside the picture.
  Rgb At(int x, int y) const {
    if (!Contains(x, y)) return {};
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> rgb_;
};

// The picture `command` writes to its standard output as a binary PPM of depth 8 (P6,
// maxval 255); empty when the command fails or writes anything else.
inline RgbImage ReadPpmFrom(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  int width = 0, height = 0, maxval = 0;
  RgbImage image;
  if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maxval) == 3 && maxval == 255 && width > 0 &&
      height > 0 && width <= 16384 && height <= 16384 && std::fgetc(pipe) != EOF) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size()) image = RgbImage(width, height, std::move(rgb));
  }
  pclose(pipe);
  return image;
}

// A picture file (PNG, BMP, ...) as 8-bit RGB.
inline RgbImage ReadImageFile(const std::string& path) {
  return ReadPpmFrom("convert '" + path + "' -depth 8 ppm:- 2>/dev/null");
}

// Whether the pixel at (x, y) is within `tolerance` of `expected`, with the pixel found
// in the failure message.
inline testing::AssertionResult PixelNear(const RgbImage& image, int x, int y, const Rgb& expected,
                                          int tolerance = 8) {
  if (!image.Contains(x, y)) {
    return testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the " << image.Width() << " x "
                                       << image.Height() << " picture";
  }
  const Rgb found = image.At(x, y);
  if (Near(found, expected, tolerance)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << found << ", expected " << expected
                                     << " +-" << tolerance;
}
