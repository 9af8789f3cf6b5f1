// The program's batch job against outside tools doing the same work on the same photos,
// every one run as a child process and timed from its start to its exit: 36 photos of
// 12 megapixels (made once per run) and the README's 36 samples of 640 x 480. The
// counters are the ratios of the wall times, ours over the tool's:
//   mov_vs_ffmpeg   the object movie against ffmpeg scaling the series into Motion-JPEG
//   avi_vs_ffmpeg   the clip of uncompressed frames against ffmpeg's raw video
//   vxq_vs_convert  the object archive against ImageMagick resizing each photo to the
//                   frame size and stacking them into one JPEG ("-append")
//   jpg_vs_convert  the strip picture against the same with the frames side by side
//                   ("+append")
// Targets: on the large photos mov and avi at most 0.8, vxq and jpg at most 0.2; on the
// samples every ratio at most 1. The seconds of each run are counters too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/seconds_for.h"
#include "common/temp_folder.h"
#include "common/turning_photos.h"

extern char** environ;

namespace {

constexpr int kPhotos = 36;

struct Size {
  int width, height;
};

// One series: where its photos come from, their names, and the frame sizes the
// output-size rule gives them with the default settings.
struct Series {
  const char* name;
  bool generated;      // by the build's sample generator, else WriteTurningPhotos
  const char* prefix;  // of the photos' names, numbered from 01
  int width, height;
  Size archive, movie, clip, strip;
};
constexpr Series kSeries[] = {
    {"large_12mp", false, "p", 4000, 3000, {420, 315}, {398, 299}, {280, 210}, {280, 210}},
    {"samples_640x480", true, "turntable_", 640, 480, {420, 315}, {398, 299}, {280, 210}, {280, 210}},
};

// The series' private folder with its photos, made once per run; empty when they could not
// be made. Our runs and the tools' write their outputs beside the photos.
std::string PhotoFolder(const Series& series) {
  static const TempFolder root("vxq-batch-vs-tools-");
  static const bool privateEnvironment = [] {
    setenv("VXQ_PROFILE_DIR", (root.Path() + "/profile").c_str(), 1);
    setenv("TMPDIR", root.Path().c_str(), 1);
    return true;
  }();
  (void)privateEnvironment;
  static std::map<std::string, bool> made;
  const std::string folder = root.Path() + "/" + series.name;
  if (made.count(series.name) == 0) {
    std::filesystem::create_directories(folder);
    // The samples come from the build's generator, the large photos from noise and
    // edges: flat colour decodes faster than photos do.
    made[series.name] = series.generated
                            ? std::system((std::string(VXQ_GENERATOR_FILE) + " '" + folder + "' " +
                                           std::to_string(kPhotos) + " " + std::to_string(series.width) + " " +
                                           std::to_string(series.height) + " >/dev/null")
                                              .c_str()) == 0
                            : WriteTurningPhotos(folder, kPhotos, series.width, series.height);
  }
  return made[series.name] ? folder : std::string();
}

// Photo `i` (from 1) of the series; 0 gives the series' pattern for ffmpeg.
std::string Photo(const Series& series, int i) {
  char name[64];
  if (i == 0) std::snprintf(name, sizeof name, "/%s%%02d.jpg", series.prefix);
  else std::snprintf(name, sizeof name, "/%s%02d.jpg", series.prefix, i);
  return PhotoFolder(series) + name;
}

// The wall seconds of `args` run as a child process with its output discarded, or -1
// when it could not run or exited with a failure.
double WallSeconds(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, 1);
    dup2(nowhere, 2);
    execvpe(argv[0], argv.data(), environ);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = SecondsSince(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

double Ours(const Series& series, const char* extension) {
  return WallSeconds({VXQ_PROGRAM_FILE, "-o", PhotoFolder(series) + "/ours." + extension,
                      PhotoFolder(series) + "/" + series.prefix + "01#" + std::to_string(kPhotos) + ".jpg"});
}

std::string Geometry(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

double Ffmpeg(const Series& series, Size frame, const char* codec, const char* extension) {
  return WallSeconds({"ffmpeg", "-y", "-loglevel", "error", "-framerate", "30", "-i", Photo(series, 0), "-vf",
                      "scale=" + std::to_string(frame.width) + ":" + std::to_string(frame.height), "-c:v", codec,
                      PhotoFolder(series) + "/ffmpeg." + extension});
}

// Each photo resized to the frame as it is read, the frames appended into one JPEG:
// "-append" stacks them (the archive's strip), "+append" puts them side by side.
double Convert(const Series& series, Size frame, const char* append, const char* name) {
  std::vector<std::string> args = {"convert"};
  for (int i = 1; i <= kPhotos; ++i) {
    for (std::string a : {std::string("("), Photo(series, i), std::string("-resize"), Geometry(frame) + "!",
                          std::string(")")}) {
      args.push_back(std::move(a));
    }
  }
  args.push_back(append);
  args.push_back(PhotoFolder(series) + "/" + name);
  return WallSeconds(args);
}

void BM_BatchVsTools(benchmark::State& state, const Series& series) {
  for (const char* tool : {"ffmpeg", "convert"}) {
    if (!OnPath(tool)) {
      state.SkipWithError((std::string(tool) + " is not installed").c_str());
      return;
    }
  }
  if (PhotoFolder(series).empty()) {
    state.SkipWithError("the photos could not be made");
    return;
  }
  for (auto _ : state) {
    const double mov = Ours(series, "mov"), avi = Ours(series, "avi"), vxq = Ours(series, "vxq"),
                 jpg = Ours(series, "jpg");
    const double ffmpegMov = Ffmpeg(series, series.movie, "mjpeg", "mov");
    const double ffmpegAvi = Ffmpeg(series, series.clip, "rawvideo", "avi");
    const double convertArchive = Convert(series, series.archive, "-append", "convert_stacked.jpg");
    const double convertStrip = Convert(series, series.strip, "+append", "convert_side_by_side.jpg");
    if (mov < 0 || avi < 0 || vxq < 0 || jpg < 0) {
      state.SkipWithError("a run of the program failed");
      return;
    }
    if (ffmpegMov < 0 || ffmpegAvi < 0 || convertArchive < 0 || convertStrip < 0) {
      state.SkipWithError("a run of an outside tool failed");
      return;
    }
    state.SetIterationTime(mov + avi + vxq + jpg);
    state.counters["mov_vs_ffmpeg"] = mov / ffmpegMov;
    state.counters["avi_vs_ffmpeg"] = avi / ffmpegAvi;
    state.counters["vxq_vs_convert"] = vxq / convertArchive;
    state.counters["jpg_vs_convert"] = jpg / convertStrip;
    for (const auto& [name, seconds] : {std::pair{"mov_s", mov}, {"avi_s", avi}, {"vxq_s", vxq}, {"jpg_s", jpg},
                                        {"ffmpeg_mov_s", ffmpegMov}, {"ffmpeg_avi_s", ffmpegAvi},
                                        {"convert_stacked_s", convertArchive},
                                        {"convert_side_by_side_s", convertStrip}}) {
      state.counters[name] = seconds;
    }
  }
}
BENCHMARK_CAPTURE(BM_BatchVsTools, large_12mp, kSeries[0])->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_BatchVsTools, samples_640x480, kSeries[1])
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
