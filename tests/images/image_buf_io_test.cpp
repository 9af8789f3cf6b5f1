// Opening, loading and saving through the image buffer: codec choice, placeholder
// codecs, ownership passing between codecs, memory files, and failed saves.
#include <gtest/gtest.h>

#include "image_buf_support.h"
#include "imaging/data_file.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/image/img_codec.h"

namespace {

class ImageBufIoTest : public ScratchFolder {};

TEST_F(ImageBufIoTest, PlaceholdersAttachAndEveryOperationFails) {
  CImageBuf image;
  ASSERT_EQ(image.Open(At("page.html").c_str()), 1);
  EXPECT_NE(image.codec, nullptr);
  EXPECT_EQ(image.codec->Load(), 0);
  EXPECT_EQ(image.codec->ReadHeader(), 0);
  ASSERT_EQ(image.Open("VIDEO"), 1);
  EXPECT_EQ(image.file, nullptr);
  EXPECT_EQ(image.codec->SelectFrame(0), 0);
  EXPECT_EQ(image.Open("twain"), 0);
  EXPECT_EQ(image.codec, nullptr);
  EXPECT_EQ(image.LoadFromFile(At("missing.bmp").c_str()), 0);
  WriteBytes(At("text.bmp"), "no picture here");
  EXPECT_EQ(image.LoadFromFile(At("text.bmp").c_str()), 0);
  EXPECT_EQ(image.file, nullptr);  // a failed open leaves the image reset
}

TEST_F(ImageBufIoTest, LoadedGifSavedAsBmpKeepsItsPixels) {
  OwnedImage source(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 200, 100, 0});
  ASSERT_EQ(source.image.SaveToFile(At("in.gif").c_str()), 1);

  CImageBuf image;
  ASSERT_EQ(image.LoadFromFile(At("in.gif").c_str()), 1);
  const Rgb24 loaded = RgbOf(image);
  EXPECT_EQ(loaded, RgbOf(source.image));
  ASSERT_EQ(image.SaveToFile(At("out.bmp").c_str()), 1);  // the loaded buffers pass to the BMP codec
  EXPECT_EQ(RgbOf(image), loaded);
  std::string report;
  ASSERT_EQ(Run("(bmptopnm " + Quote(At("out.bmp")) + " > " + Quote(At("out.ppm")) + ")", &report), 0) << report;
  EXPECT_EQ(ParsePpm(ReadBytes(At("out.ppm"))), loaded);
  EXPECT_NE(image.codec->Flags() & CImgCodec::kOwnsPixels, 0u);
  image.Reset();  // frees what came from the GIF load; the sanitizers watch for leaks
}

TEST_F(ImageBufIoTest, MemoryFilesSaveByLayout) {
  std::vector<uint8_t> rgba = {1, 2, 3, 4};
  CImageBuf image;
  image.width = image.height = 1;
  image.bytesPerPixel = 2;
  image.pixels = rgba.data();
  CDataFile memory;
  EXPECT_EQ(image.SaveToData(&memory), 0);  // 2 bytes per pixel has no format
  image.bytesPerPixel = 1;
  ASSERT_EQ(image.SaveToData(&memory), 1);  // 1 byte: GIF
  ASSERT_EQ(memory.Reopen(CDataFile::kModeRead), 1);
  EXPECT_EQ(ImageFormatFromContent(&memory), kImageFormatGif);
  image.bytesPerPixel = 4;  // the GIF codec gives way, the caller's pixels stay
  CDataFile tga;
  ASSERT_EQ(image.SaveToData(&tga), 1);  // 4 bytes: TGA, known by its footer
  ASSERT_EQ(tga.Reopen(CDataFile::kModeRead), 1);
  EXPECT_EQ(ImageFormatFromContent(&tga), kImageFormatTga);
  image.Reset();
}

TEST_F(ImageBufIoTest, FailedSaveLeavesTheOldFileUntouched) {
  WriteBytes(At("keep.bmp"), "old contents");
  OwnedImage grey(2, 1, {1, 2}, {});  // the BMP codec refuses 1 byte without palette
  EXPECT_EQ(grey.image.SaveToFile(At("keep.bmp").c_str()), 0);
  EXPECT_EQ(ReadBytes(At("keep.bmp")), "old contents");
  EXPECT_EQ(grey.image.pixels, grey.pixels.data());  // the pixels stay in place
  EXPECT_EQ(Listing(), std::vector<std::string>{"keep.bmp"});
}

TEST_F(ImageBufIoTest, LargePictureLoadsCapped) {
  OverridePhysicalMemory(uint64_t{256} << 20);  // side limit 1024
  OwnedImage wide(1100, 1030, std::vector<uint8_t>(1100 * 1030, 1), std::vector<uint8_t>{0, 0, 0, 50, 60, 70});
  ASSERT_EQ(wide.image.SaveToFile(At("wide.gif").c_str()), 1);
  CImageBuf image;
  EXPECT_EQ(image.LoadFromFile(At("wide.gif").c_str()), 1);
  EXPECT_EQ(image.width, 1093);
  EXPECT_EQ(image.height, 1024);
  EXPECT_EQ(image.pixels[size_t(1093) * 1024 - 1], 1);
  OverridePhysicalMemory(0);
}

}  // namespace
