// Quantizing a 1024 x 1024 picture to 255 colours, against a plain histogram pass over
// the same pixels in the same run: the ratio says how much the box splitting and the
// palette cost on top of reading the picture once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "scene/importer/color_quantizer.h"

namespace {

constexpr int kSide = 1024;

// A smooth colour gradient with seeded noise: many colours, spread over the cube.
const std::vector<uint8_t>& Picture() {
  static const std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> p(size_t(kSide) * kSide * 3);
    std::mt19937 random(1);
    size_t i = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t noise = random();
        p[i++] = uint8_t((x >> 2) ^ (noise & 15));
        p[i++] = uint8_t((y >> 2) ^ (noise >> 4 & 15));
        p[i++] = uint8_t(((x + y) >> 3) ^ (noise >> 8 & 15));
      }
    return p;
  }();
  return pixels;
}

// The reference: one counter per 15-bit colour, the same pass the quantizer begins with.
double HistogramSeconds(const std::vector<uint8_t>& pixels) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<uint32_t> histogram(32768);
  for (size_t i = 0; i < pixels.size(); i += 3)
    ++histogram[uint32_t(pixels[i] >> 3) << 10 | uint32_t(pixels[i + 1] >> 3) << 5 | pixels[i + 2] >> 3];
  benchmark::DoNotOptimize(histogram.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double QuantizeSeconds(const std::vector<uint8_t>& pixels) {
  const auto start = std::chrono::steady_clock::now();
  uint8_t palette[256 * 3];
  const int k = QuantizeRgb(255, pixels.data(), uint32_t(pixels.size() / 3), palette);
  benchmark::DoNotOptimize(k);
  benchmark::DoNotOptimize(palette);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_QuantizeAgainstHistogram(benchmark::State& state) {
  const std::vector<uint8_t>& pixels = Picture();
  double quantize = 0, reference = 0;
  for (auto _ : state) {
    const double q = QuantizeSeconds(pixels);
    const double r = HistogramSeconds(pixels);
    quantize += q;
    reference += r;
    state.SetIterationTime(q);
  }
  state.counters["ratio_to_histogram"] = quantize / reference;
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_QuantizeAgainstHistogram)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
