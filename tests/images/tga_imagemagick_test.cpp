// TGA files judged and made by ImageMagick: every kind of file we write is read by
// `convert` and compared pixel by pixel, and we read ImageMagick's TGA files with and
// without run-length encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/image/image_buf.h"
#include "imaging/scratch_folder.h"

namespace {

constexpr int32_t kWidth = 37;
constexpr int32_t kHeight = 9;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A seeded picture as R, G, B, A with runs, single pixels and translucent alpha (never
// 0, whose colour a reader may drop); with `levels` values per channel.
std::vector<uint8_t> Picture(int levels) {
  std::vector<uint8_t> rgba;
  uint32_t x = 12345;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const bool run = (i / 8) % 2 == 0;  // stretches of 8 equal pixels between noisy ones
    const uint32_t v = run ? uint32_t(i / 8) * 2654435761u : x;
    const int step = 255 / (levels - 1);
    rgba.insert(rgba.end(), {uint8_t(v % levels * step), uint8_t(v / 7 % levels * step),
                             uint8_t(v / 49 % levels * step), uint8_t(1 + v / 343 % 255)});
  }
  return rgba;
}

std::vector<uint8_t> Opaque(std::vector<uint8_t> rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}

// Our image as R, G, B, A (opaque for 1- and 3-byte images).
std::vector<uint8_t> RgbaOf(const CImageBuf& image) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < image.width * image.height; ++i) {
    const uint8_t* p = image.pixels + size_t(i) * image.bytesPerPixel;
    const uint8_t* rgb = image.bytesPerPixel == 1 ? image.palette + 3 * p[0] : p;
    out.insert(out.end(), {rgb[0], rgb[1], rgb[2], uint8_t(image.bytesPerPixel == 4 ? p[3] : 255)});
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class TgaImageMagickTest : public ScratchFolder {
 protected:
  // The pixels of `path` as ImageMagick reads them, as 8-bit R, G, B, A. ImageMagick
  // keeps a TGA's rows in stored order and notes the orientation; -auto-orient turns
  // them top row first.
  std::vector<uint8_t> MagickRgba(const std::string& path) {
    const std::string raw = At("magick.rgba");
    std::string output;
    EXPECT_EQ(Run("convert " + Quoted(path) + " -auto-orient -depth 8 " + Quoted("RGBA:" + raw), &output), 0) << output;
    return Bytes(ReadBytes(raw));
  }
  std::string Identify(const std::string& path) {
    std::string output;
    EXPECT_EQ(Run("identify -format '%m %w %h' " + Quoted(path), &output), 0) << output;
    return output;
  }
};

TEST_F(TgaImageMagickTest, ImageMagickReadsEveryKindOfFileWeWrite) {
  const std::vector<uint8_t> rgba = Picture(5);
  // A 1-byte image: a palette of every colour of a 5-level picture.
  std::vector<uint8_t> palette(768), indices, rgb;
  for (int i = 0; i < 125; ++i)
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = uint8_t((c == 0 ? i % 5 : c == 1 ? i / 5 % 5 : i / 25) * 63);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    indices.push_back(uint8_t(rgba[i] / 63 + rgba[i + 1] / 63 * 5 + rgba[i + 2] / 63 * 25));
    rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  }
  struct Case {
    int32_t bpp;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {{1, indices, Opaque(rgba)}, {3, rgb, Opaque(rgba)}, {4, rgba, rgba}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    std::vector<uint8_t> pixels = c.pixels;
    CImageBuf image;
    image.width = kWidth;
    image.height = kHeight;
    image.bytesPerPixel = c.bpp;
    image.pixels = pixels.data();
    image.palette = c.bpp == 1 ? palette.data() : nullptr;
    const std::string path = At("ours" + std::to_string(c.bpp) + ".tga");
    ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
    image.Reset();
    EXPECT_EQ(Identify(path), "TGA 37 9");
    EXPECT_EQ(MagickRgba(path), c.expected);
  }
}

TEST_F(TgaImageMagickTest, WeReadImageMagickFilesWithAndWithoutRle) {
  const std::vector<uint8_t> rgba = Picture(4);
  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + long(i), rgba.begin() + long(i) + 3);
  WriteBytes(At("in.rgba"), std::string(rgba.begin(), rgba.end()));
  WriteBytes(At("in.rgb"), std::string(rgb.begin(), rgb.end()));
  const std::string size = "-size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -depth 8 ";
  struct Case {
    const char* what;
    std::string input;
    std::string options;
    int imageType;  // as ImageMagick should store it
    int descriptorTopDown;
    std::vector<uint8_t> expected;
  };
  // ImageMagick writes the rows in the order it holds them and the descriptor from the
  // orientation it is told: TopLeft gives top-down rows, BottomLeft after -flip the
  // usual bottom-up rows (the only order of colour-mapped files that we read).
  const std::string topDown = " -orient TopLeft";
  const std::string bottomUp = " -flip -orient BottomLeft";
  const Case cases[] = {
      {"RGB", "rgb:" + At("in.rgb"), "-compress None" + topDown, 2, 0x20, Opaque(rgba)},
      {"RGB, RLE", "rgb:" + At("in.rgb"), "-compress RLE" + bottomUp, 10, 0, Opaque(rgba)},
      {"RGBA", "rgba:" + At("in.rgba"), "-compress None" + bottomUp, 2, 0, rgba},
      {"RGBA, RLE", "rgba:" + At("in.rgba"), "-compress RLE" + topDown, 10, 0x20, rgba},
      {"palette", "rgb:" + At("in.rgb"), "-type Palette -compress None" + bottomUp, 1, 0, Opaque(rgba)},
      {"palette, RLE", "rgb:" + At("in.rgb"), "-type Palette -compress RLE" + bottomUp, 9, 0, Opaque(rgba)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = At("magick.tga");
    std::string output;
    ASSERT_EQ(Run("convert " + size + Quoted(c.input) + " " + c.options + " " + Quoted(path), &output), 0) << output;
    const std::string file = ReadBytes(path);
    ASSERT_GT(file.size(), 18u);
    EXPECT_EQ(uint8_t(file[2]), c.imageType);
    EXPECT_EQ(uint8_t(file[17]) & 0x20, c.descriptorTopDown);
    CImageBuf image;
    ASSERT_EQ(image.LoadFromFile(path.c_str()), 1);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_EQ(RgbaOf(image), c.expected);
  }
}

}  // namespace
