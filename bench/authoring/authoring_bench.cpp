// Publishing 36 twelve-megapixel photos as an object archive in-process (series, preview
// import, AttachScene, SaveObject, "main.xql" stored), against two references measured
// in the same run: ImageMagick box-resizing, appending and writing them (vs_magick,
// target below 1), and the floor of decoding each photo once with libjpeg-turbo, a box
// average and one strip encode (vs_floor, target at most 2). Peak memory in megabytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/vxq_main.h"
#include "bus/vxq_manager.h"
#include "common/libjpeg_direct.h"
#include "common/seconds_for.h"
#include "common/turning_photos.h"
#include "common/temp_folder.h"
#include "platform/profile.h"
#include "scene/record_file/file_inp.h"
#include "scene/importer/imp_vxq.h"

namespace {

constexpr int kPhotos = 36;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// The frame size the output-size rule gives 4000 x 3000 photos with the default settings.
constexpr int kFrameWidth = 420;
constexpr int kFrameHeight = 315;
constexpr int kQuality = 75;

using Clock = std::chrono::steady_clock;

// The photos' and outputs' private folder, removed when the run ends.
std::string Folder() {
  static const TempFolder folder("vxq-authoring-bench-");
  return folder.Path() + "/";
}

std::string PhotoPath(int i) { return TurningPhotoPath(Folder(), i); }

// Peak resident memory of this process since the last reset, in megabytes.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// (a) ImageMagick: each photo box-resized as it is read, the frames appended, one write.
double MagickSeconds(double& peakMb) {
  std::string command = "convert";
  for (int i = 0; i < kPhotos; ++i) {
    command += " \\( '" + PhotoPath(i) + "' -filter box -resize '" + std::to_string(kFrameWidth) + "x" +
               std::to_string(kFrameHeight) + "!' \\)";
  }
  command += " -append -quality " + std::to_string(kQuality) + " '" + Folder() + "magick.jpg'";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double seconds = SecondsSince(start);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  peakMb = double(usage.ru_maxrss) / 1024.0;
  return status == 0 ? seconds : -1.0;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// (b) The floor: each photo decoded once, averaged over boxes into its frame, one encode.
double FloorSeconds(double& peakMb) {
  ResetPeakMemory();
  const auto start = Clock::now();
  std::vector<std::uint8_t> strip(std::size_t(kFrameWidth) * kFrameHeight * kPhotos * 3);
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint32_t> sums(std::size_t(kFrameWidth) * 3);
  for (int i = 0; i < kPhotos; ++i) {
    LibjpegDecompress(ReadFile(PhotoPath(i)), pixels);
    std::uint8_t* frame = strip.data() + std::size_t(kFrameWidth) * kFrameHeight * 3 * i;
    for (int y = 0; y < kFrameHeight; ++y) {
      const int y0 = y * kHeight / kFrameHeight, y1 = (y + 1) * kHeight / kFrameHeight;
      std::fill(sums.begin(), sums.end(), 0u);
      for (int r = y0; r < y1; ++r) {
        const std::uint8_t* row = pixels.data() + std::size_t(r) * kWidth * 3;
        for (int x = 0; x < kFrameWidth; ++x) {
          const int x0 = x * kWidth / kFrameWidth, x1 = (x + 1) * kWidth / kFrameWidth;
          for (int c = x0; c < x1; ++c) {
            for (int k = 0; k < 3; ++k) sums[x * 3 + k] += row[c * 3 + k];
          }
        }
      }
      for (int x = 0; x < kFrameWidth; ++x) {
        const std::uint32_t n = std::uint32_t((y1 - y0) * ((x + 1) * kWidth / kFrameWidth - x * kWidth / kFrameWidth));
        for (int k = 0; k < 3; ++k) frame[(std::size_t(y) * kFrameWidth + x) * 3 + k] = std::uint8_t(sums[x * 3 + k] / n);
      }
    }
  }
  const std::vector<std::uint8_t> jpeg =
      LibjpegCompressRgb(strip.data(), kFrameWidth, kFrameHeight * kPhotos, kQuality, false);
  std::ofstream(Folder() + "floor.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  const double seconds = SecondsSince(start);
  peakMb = PeakMemoryMb();
  return seconds;
}

// The program's side: takes over the tables the importer announces, sees the exit.
class ProgramStandIn : public BusStream {
 public:
  int onMessage() override {
    const std::string path = manager->path->get(0, MessagePath::kJoinedTail);
    if (path == "MAIN.ATTACH") tables.push_back(BusGetPointer<CDskTbl>(*manager));
    if (path == "MAIN.EXIT") {
      exited = true;
      manager->getInt();
      status = manager->getInt();
    }
    return 0;
  }
  std::vector<CDskTbl*> tables;
  bool exited = false;
  std::int32_t status = -1;
};

// Ours: the batch chain on a real bus, from the series to the stored archive.
double PublishSeconds(double& peakMb) {
  ResetPeakMemory();
  const auto start = Clock::now();
  ProgramStandIn program;
  {
    VXQManager bus;
    bus.addStream("FILE", new CFileInp());
    bus.addStream("ImpVXQ", CreateImpVXQ());
    bus.addStream("PROGRAM", &program, "test");
    bus.addStream("VORLEX", new CVXQmain());
    const auto post = [&](const char* path, auto... values) {
      bus.writePath(path);
      (bus.putString(values), ...);
    };
    bus.writePath(":MAIN.FILE.HTML");
    bus.putInt(0);
    post(":MAIN.FILE.OUTPUT", (Folder() + "object.vxq").c_str());
    post(":MAIN.FILE.LOAD", (Folder() + "p01#36.jpg").c_str());
    for (int pass = 0; pass < 100000 && !program.exited; ++pass) {
      bus.handleCycle();
      bus.handleMessage();
    }
  }
  const double seconds = SecondsSince(start);
  peakMb = PeakMemoryMb();
  for (CDskTbl* table : program.tables) CImpVXQ::ReleaseTable(table);
  return program.exited && program.status == 0 ? seconds : -1.0;
}

void BM_PublishObject(benchmark::State& state) {
  setenv("VXQ_PROFILE_DIR", (Folder() + "profile").c_str(), 1);
  ProfileReload();
  // Made once for every repetition.
  static const bool made = WriteTurningPhotos(Folder(), kPhotos, kWidth, kHeight);
  if (!made) {
    state.SkipWithError("the photos could not be written");
    return;
  }
  for (auto _ : state) {
    double magickMb = 0, floorMb = 0, oursMb = 0;
    const double magick = MagickSeconds(magickMb);
    const double floor = FloorSeconds(floorMb);
    const double ours = PublishSeconds(oursMb);
    if (magick <= 0 || floor <= 0 || ours <= 0) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(ours);
    state.counters["vs_magick"] = ours / magick;
    state.counters["vs_floor"] = ours / floor;
    state.counters["peak_mb"] = oursMb;
    state.counters["floor_peak_mb"] = floorMb;
    state.counters["magick_peak_mb"] = magickMb;
  }
}
BENCHMARK(BM_PublishObject)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
