// WriteObjectMovie of 36 frames of 1024 x 768 from a strip in memory, against two
// references measured in the same run: ffmpeg on one thread encoding the same raw frames
// to Motion-JPEG in a .mov at the same quality (vs_ffmpeg, target below 1), and the
// floor of libjpeg-turbo encoding the 36 frames alone (vs_floor, target at most 1.15).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/object_movie.h"
#include "common/libjpeg_direct.h"
#include "common/process_folder.h"

namespace {

constexpr int kFrames = 36;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuality = 75;
// ffmpeg's fixed quantiser whose frames ImageMagick estimates at quality 75 to 76.
constexpr int kFfmpegQscale = 7;

using Clock = std::chrono::steady_clock;

std::string Folder() { return ProcessFolder("/tmp/vxq-qtvr-bench-XXXXXX"); }

// Photo-like frames of an object turning: shading, edges and mild noise.
std::vector<std::uint8_t> MakeStrip() {
  std::vector<std::uint8_t> p(std::size_t(kWidth) * kHeight * kFrames * 3);
  std::size_t at = 0;
  for (int i = 0; i < kFrames; ++i) {
    std::uint32_t x = 777u + std::uint32_t(i);
    for (int y = 0; y < kHeight; ++y) {
      for (int c = 0; c < kWidth; ++c) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        const int shift = c + i * 29;
        const int shade = ((shift / 41 + y / 37) & 1) * 50;
        p[at++] = std::uint8_t(shift * 160 / (kWidth + kFrames * 29) + shade + (x & 7));
        p[at++] = std::uint8_t(y * 170 / kHeight + (x >> 3 & 7));
        p[at++] = std::uint8_t(80 + shade + (x >> 6 & 15));
      }
    }
  }
  return p;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double OursSeconds(const std::vector<std::uint8_t>& strip) {
  const auto start = Clock::now();
  const int written = WriteObjectMovie((Folder() + "ours.mov").c_str(), strip.data(), kWidth, kHeight * kFrames, 380,
                                       210, kFrames, kQuality, 2.0f);
  const double seconds = Seconds(start);
  return written ? seconds : -1.0;
}

double FfmpegSeconds() {
  const std::string command = "ffmpeg -v error -threads 1 -f rawvideo -pix_fmt rgb24 -s " + std::to_string(kWidth) +
                              "x" + std::to_string(kHeight) + " -r 2 -i '" + Folder() +
                              "frames.rgb' -c:v mjpeg -q:v " + std::to_string(kFfmpegQscale) +
                              " -threads 1 -y '" + Folder() + "ffmpeg.mov'";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double seconds = Seconds(start);
  return status == 0 ? seconds : -1.0;
}

double FloorSeconds(const std::vector<std::uint8_t>& strip) {
  const std::size_t frameBytes = std::size_t(kWidth) * kHeight * 3;
  std::size_t total = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    total += LibjpegCompressRgb(strip.data() + frameBytes * i, kWidth, kHeight, kQuality, false).size();
  }
  const double seconds = Seconds(start);
  benchmark::DoNotOptimize(total);
  return seconds;
}

void BM_WriteObjectMovie(benchmark::State& state) {
  const std::vector<std::uint8_t> strip = MakeStrip();
  std::ofstream(Folder() + "frames.rgb", std::ios::binary)
      .write(reinterpret_cast<const char*>(strip.data()), std::streamsize(strip.size()));
  for (auto _ : state) {
    const double ffmpeg = FfmpegSeconds();
    const double floor = FloorSeconds(strip);
    const double ours = OursSeconds(strip);
    if (ffmpeg <= 0 || floor <= 0 || ours <= 0) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(ours);
    state.counters["vs_ffmpeg"] = ours / ffmpeg;
    state.counters["vs_floor"] = ours / floor;
  }
}
BENCHMARK(BM_WriteObjectMovie)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
