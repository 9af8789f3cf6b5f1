// Our JPEG and TIFF codecs against the libraries used directly on the same picture; read
// the pairs as ratios (target: the codec within 10% of the library).
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/libjpeg_direct.h"
#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/tiff/tiff_codec.h"

namespace {

// Builds one synthetic photo and feeds it to paired benchmarks, the codec first and then the
// library on the same pixels. JPEG loading starts from bytes that libjpeg compressed once, so both
// decoders read an identical stream. The codecs work on CDataFile objects in memory, attached to a
// CImageBuf that carries size, quality and pixels. The TIFF pair uses a smaller crop, and its
// libtiff side writes a real temporary file.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;  // 12 megapixels
constexpr int kQuality = 90;

// A photo-like picture: smooth shading, edges and mild noise; the same on every run.
const std::vector<uint8_t>& Photo() {
  // Built on the first call and shared afterwards; callers that need writable pixels take a copy
  // before their timed loop.
  static const std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> p(size_t(kWidth) * kHeight * 3);
    uint32_t x = 12345;
    size_t i = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int c = 0; c < kWidth; ++c) {
        // One xorshift step per pixel serves all three channels, which take separate bits: 0 to 2,
        // 3 to 5 and 6 to 9. The state must not start at zero, or it would stay there.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        // A checkerboard of tiles 97 wide and 61 high. At c = 100, y = 0 the sum is 1 and shade is
        // 40; at c = 100, y = 61 it is 2 and shade is 0.
        const int shade = ((c / 97 + y / 61) & 1) * 40;
        // The largest sums are 179 + 40 + 7 = 226 here, 186 in the second channel and 145 in the
        // third, so no value wraps in its byte.
        p[i++] = uint8_t(c * 180 / kWidth + shade + (x & 7));
        p[i++] = uint8_t(y * 180 / kHeight + (x >> 3 & 7));
        p[i++] = uint8_t(90 + shade + (x >> 6 & 15));
      }
    return p;
  }();
  return pixels;
}

std::vector<uint8_t> LibjpegCompress(const std::vector<uint8_t>& pixels) {
  return LibjpegCompressRgb(pixels.data(), kWidth, kHeight, kQuality, /*optimizeCoding=*/true);
}

const std::vector<uint8_t>& PhotoJpeg() {
  static const std::vector<uint8_t> bytes = LibjpegCompress(Photo());
  return bytes;
}

void BM_JpegLoad_Codec(benchmark::State& state) {
  std::vector<uint8_t> bytes = PhotoJpeg();
  for (auto _ : state) {
    CDataFile file(bytes.data(), uint32_t(bytes.size()));
    CImageBuf image;
    image.file = &file;
    // Allocated with new and handed to the image, unlike the save benchmarks, which keep the codec
    // on the stack and call Detach.
    image.codec = new CJpegCodec(&image);
    if (!image.codec->Load()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.pixels);
  }
}

void BM_JpegLoad_Libjpeg(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = PhotoJpeg();
  for (auto _ : state) {
    // A loader needs a fresh zeroed block for each picture, as the codec allocates one.
    std::vector<uint8_t> pixels;
    LibjpegDecompress(bytes, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_JpegSave_Codec(benchmark::State& state) {
  std::vector<uint8_t> pixels = Photo();
  for (auto _ : state) {
    CDataFile file(nullptr, 0);
    // Switches the empty memory file to writing before the codec gets it through image.file.
    file.Reopen(CDataFile::kModeWrite);
    CImageBuf image;
    image.width = kWidth;
    image.height = kHeight;
    image.bytesPerPixel = 3;
    image.quality = kQuality;
    image.pixels = pixels.data();
    image.file = &file;
    CJpegCodec codec(&image);
    if (!codec.Save()) state.SkipWithError("save failed");
    // Called while image and file still exist, since the codec was built around them. The pixels
    // belong to the vector outside the loop and serve the next pass too.
    codec.Detach();
    benchmark::DoNotOptimize(file.GetSize());
  }
}

void BM_JpegSave_Libjpeg(benchmark::State& state) {
  const std::vector<uint8_t>& pixels = Photo();
  for (auto _ : state) benchmark::DoNotOptimize(LibjpegCompress(pixels).size());
}

// TIFF LZW: a 2000 x 1500 part of the photo, strips of the same rows in both writers.
constexpr int kTiffWidth = 2000;
constexpr int kTiffHeight = 1500;

std::vector<uint8_t> TiffPart() {
  std::vector<uint8_t> part(size_t(kTiffWidth) * kTiffHeight * 3);
  // Rows lie 12000 bytes apart in the photo but 6000 in the crop, so they are copied one by one:
  // row 1 goes from offset 12000 to offset 6000.
  for (int y = 0; y < kTiffHeight; ++y)
    std::copy_n(Photo().data() + size_t(y) * kWidth * 3, kTiffWidth * 3, part.data() + size_t(y) * kTiffWidth * 3);
  return part;
}

std::string TempTiffPath(const char* name) {
  // The process id in the name keeps simultaneous runs from writing to the same file.
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name + std::to_string(getpid()) + ".tif";
}

void BM_TiffLzwSave_Codec(benchmark::State& state) {
  std::vector<uint8_t> pixels = TiffPart();
  for (auto _ : state) {
    CDataFile file(nullptr, 0);
    file.Reopen(CDataFile::kModeWrite);
    CImageBuf image;
    image.width = kTiffWidth;
    image.height = kTiffHeight;
    image.bytesPerPixel = 3;
    image.quality = kQuality;  // below 100: LZW
    image.pixels = pixels.data();
    image.file = &file;
    CTiffCodec codec(&image);
    if (!codec.Save()) state.SkipWithError("save failed");
    codec.Detach();
    benchmark::DoNotOptimize(file.GetSize());
  }
}

void BM_TiffLzwSave_Libtiff(benchmark::State& state) {
  const std::vector<uint8_t> pixels = TiffPart();
  const std::string path = TempTiffPath("vxq-lzw-bench-");
  // 16384 / 6000 gives 2 whole rows, so a strip holds 12000 bytes and the picture takes 750
  // strips.
  const uint32_t rowsPerStrip = 16384 / (kTiffWidth * 3);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) {
      state.SkipWithError("cannot write the reference file");
      break;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kTiffWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kTiffHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const tmsize_t stripBytes = tmsize_t(rowsPerStrip) * kTiffWidth * 3;
    for (uint32_t s = 0, y = 0; y < uint32_t(kTiffHeight); ++s, y += rowsPerStrip) {
      // Limits the last strip to the rows that remain. With 1500 rows in pairs it comes out full,
      // but an odd height would leave a single row.
      const tmsize_t bytes = std::min<tmsize_t>(stripBytes, tmsize_t(kTiffHeight - y) * kTiffWidth * 3);
      TIFFWriteEncodedStrip(tif, s, const_cast<uint8_t*>(pixels.data()) + size_t(y) * kTiffWidth * 3, bytes);
    }
    // Closing completes the file, including its directory, so it belongs inside the timed loop.
    TIFFClose(tif);
  }
  std::remove(path.c_str());
}

// Registered in pairs so that each codec's time is printed directly above its library's.
BENCHMARK(BM_JpegLoad_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoad_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSave_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSave_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLzwSave_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLzwSave_Libtiff)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
