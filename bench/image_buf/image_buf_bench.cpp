// Shrinking a large photo with box averaging and encoding GIF LZW, each beside a
// reference measured in the same run: one memcpy pass over the same source for the
// shrink, zlib's fastest deflate of the same pixels for the LZW encoder.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "platform/heap.h"

namespace {

// Each benchmark prepares its input with Photo before the timed loop, so generating the picture is
// never measured. The images borrow a vector's memory through their pixels pointer, and that
// pointer is cleared before image and vector go out of scope. Only the shrunk result belongs to
// the loop, which frees it on every pass.
constexpr int32_t kPhotoWidth = 8000, kPhotoHeight = 6000;
constexpr int32_t kShrunkWidth = 5461, kShrunkHeight = 4096;  // the size cap of a 4096 limit
constexpr int32_t kGifSide = 1024;

// Seeded smooth picture with noise, like a photo.
std::vector<uint8_t> Photo(int32_t width, int32_t height, int32_t bytesPerPixel) {
  std::vector<uint8_t> bytes(size_t(width) * height * bytesPerPixel);
  uint32_t x = 12345;
  for (size_t i = 0; i < bytes.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    const size_t pixel = i / bytesPerPixel;
    // Adds a ramp of 0 to 127 across, one of 0 to 126 down and noise of 0 to 7 from the top three
    // bits of x. In the middle of the large photo, column 4000 and row 3000, that is 63 + 63 plus
    // noise.
    bytes[i] = uint8_t((pixel % width) * 255 / width / 2 + (pixel / width) * 127 / height + (x >> 29));
  }
  return bytes;
}

void BM_ConvertFromBoxAverage(benchmark::State& state) {
  std::vector<uint8_t> pixels = Photo(kPhotoWidth, kPhotoHeight, 3);
  CImageBuf src;
  src.width = kPhotoWidth;
  src.height = kPhotoHeight;
  src.bytesPerPixel = 3;
  src.pixels = pixels.data();
  for (auto _ : state) {
    CImageBuf dst;
    dst.width = kShrunkWidth;
    dst.height = kShrunkHeight;
    if (!CImageBuf::ConvertFrom(&dst, &src, CImageBuf::kConvertBoxAverage)) state.SkipWithError("failed");
    benchmark::DoNotOptimize(dst.pixels);
    // Freed inside the loop, because each pass starts with a new dst and would otherwise leave a
    // whole picture behind.
    HeapFree(dst.pixels);
    dst.pixels = nullptr;
  }
  src.pixels = nullptr;
}
BENCHMARK(BM_ConvertFromBoxAverage)->Unit(benchmark::kMillisecond);

void BM_ReferenceCopyOfThePhoto(benchmark::State& state) {
  const std::vector<uint8_t> pixels = Photo(kPhotoWidth, kPhotoHeight, 3);
  // Allocated and zero-filled here, so the first touch of its pages stays outside the timing.
  std::vector<uint8_t> copy(pixels.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), pixels.data(), pixels.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_ReferenceCopyOfThePhoto)->Unit(benchmark::kMillisecond);

void BM_GifEncode(benchmark::State& state) {
  std::vector<uint8_t> pixels = Photo(kGifSide, kGifSide, 1);
  CImageBuf image;
  image.width = image.height = kGifSide;
  image.bytesPerPixel = 1;
  image.pixels = pixels.data();
  for (auto _ : state) {
    CDataFile memory;
    if (!image.SaveToData(&memory)) state.SkipWithError("failed");
    benchmark::DoNotOptimize(memory.GetSize());
    image.Reset();
    // Set again after Reset so that each pass encodes the same picture from the same borrowed
    // bytes.
    image.width = image.height = kGifSide;
    image.bytesPerPixel = 1;
    image.pixels = pixels.data();
  }
  image.pixels = nullptr;
}
BENCHMARK(BM_GifEncode)->Unit(benchmark::kMillisecond);

void BM_ReferenceDeflateFastest(benchmark::State& state) {
  const std::vector<uint8_t> pixels = Photo(kGifSide, kGifSide, 1);
  std::vector<uint8_t> out(compressBound(uLong(pixels.size())));
  for (auto _ : state) {
    // compress2 reads size as the room available and overwrites it with the compressed length, so
    // it must be restored on each pass.
    uLongf size = uLongf(out.size());
    compress2(out.data(), &size, pixels.data(), uLong(pixels.size()), Z_BEST_SPEED);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_ReferenceDeflateFastest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
