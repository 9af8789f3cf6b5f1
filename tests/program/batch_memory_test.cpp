// A batch run's memory is bounded by its output: whatever the photos' size and count,
// its peak beyond what the program takes to publish two small photos stays within the
// output's own pixels (the strip, or the movie's or the clip's frames) times 1.5 plus
// 64 MB, for every output form. Frames as large as the photos allow make the pixels
// outweigh the 64 MB, so holding them twice (a copy, a file built in memory) shows.
// Skipped under the sanitizers, whose shadow memory the limit does not allow for.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/scratch_folder.h"
#include "program/authoring_plugin_files.h"
#include "program/program_runner.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr long kSlackKb = 64 * 1024;

class BatchMemoryTest : public testing::Test {
 protected:
  // 72 photos of 2000 x 1500 and 36 of 4000 x 3000: one picture of each size, the others
  // links to it (memory does not depend on what the photos show).
  static void SetUpTestSuite() {
    photos_ = std::make_unique<TempFolder>("vxq-memory-photos-");
    for (const Series& series : kSeries) {
      std::string out;
      const std::string first = Photo(series, 1);
      ASSERT_EQ(RunCommand("convert -size " + std::to_string(series.width) + "x" + std::to_string(series.height) +
                               " gradient:navy-orange -attenuate 0.2 +noise Uniform -quality 90 " + Quote(first),
                           &out),
                0)
          << out;
      for (int k = 2; k <= series.count; ++k) {
        ASSERT_EQ(RunCommand("ln " + Quote(first) + " " + Quote(Photo(series, k)), &out), 0) << out;
      }
    }
  }
  static void TearDownTestSuite() { photos_.reset(); }

  struct Series {
    const char* name;
    int count, width, height;
  };
  static constexpr Series kSeries[] = {{"mid", 72, 2000, 1500}, {"big", 36, 4000, 3000}};

  static std::string Photo(const Series& series, int k) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s_%02d.jpg", series.name, k);
    return photos_->Path() + name;
  }

  BatchMemoryTest() : folder(AuthoringPluginFiles(), ReadBytes(VXQ_SETTINGS_FILE)) {}

  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "the limit does not allow for a sanitizer's shadow memory";
  }

  // Publishes `source` as `output` with `options`: the run's peak memory and the bytes
  // of the output's pixels (R, G, B).
  void Publish(const std::string& source, const std::string& output, const std::vector<std::string>& options,
               long* peakKb, long* pixelBytes) {
    std::vector<std::string> args = options;
    for (const std::string& a : {std::string("-o"), output, source}) args.push_back(a);
    const ProgramRun run = folder.Run(args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    *peakKb = run.peakKb;
    const std::string file = Quote(folder.Work() + output);
    const std::string extension = output.substr(output.rfind('.'));
    // Read from the headers only: a strip is larger than ImageMagick opens.
    std::string probe = "identify -ping -format '%w %h 1' " + file;
    if (extension == ".vxq") {
      probe = "unzip -p " + file + " " + output.substr(0, output.size() - 4) + ".jpg | identify -ping -format '%w %h 1' -";
    } else if (extension == ".mov" || extension == ".avi") {
      probe = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,nb_frames -of default=nw=1:nk=1 " +
              file;
    }
    std::string out;
    ASSERT_EQ(RunCommand(probe, &out), 0) << out;
    std::istringstream size(out);
    long width = 0, height = 0, frames = 0;
    size >> width >> height >> frames;
    *pixelBytes = width * height * frames * 3;
  }

  ProgramFolder folder;
  static std::unique_ptr<TempFolder> photos_;
};

std::unique_ptr<TempFolder> BatchMemoryTest::photos_;

TEST_F(BatchMemoryTest, PeakStaysWithinTheOutputsPixelsAndAHeadroomWhateverThePhotos) {
  const std::vector<std::string> outputs = {"object.vxq", "object.mov", "object.avi", "object.jpg"};
  // The options stay in the profile: the cases with the default frames come first.
  struct Case {
    const Series& series;
    std::vector<std::string> options;
    std::vector<std::string> outputs;
  } cases[] = {
      {kSeries[0], {}, outputs},
      {kSeries[1], {}, outputs},
      // Frames of 1000 x 750 (the strips 81 MB) from 36 photos of 2000 x 1500.
      {kSeries[0], {"-w", "1000", "-h", "750"}, {"object.avi", "object.jpg"}},
  };
  std::map<std::string, long> basePeakKb;
  for (const std::string& output : outputs) {
    long pixelBytes = 0;
    Publish(std::string(VXQ_SAMPLES_DIR) + "/turntable_01#2.jpg", output, {}, &basePeakKb[output], &pixelBytes);
  }
  for (const Case& c : cases) {
    for (const std::string& output : c.outputs) {
      const int count = c.options.empty() ? c.series.count : 36;
      SCOPED_TRACE(std::string(c.series.name) + " x" + std::to_string(count) + (c.options.empty() ? " " : " -w 1000 ") +
                   output);
      long peakKb = 0, pixelBytes = 0;
      Publish(photos_->Path() + "/" + c.series.name + "_01#" + std::to_string(count) + ".jpg", output, c.options,
              &peakKb, &pixelBytes);
      ASSERT_GT(pixelBytes, 0);
      EXPECT_LE(peakKb - basePeakKb[output], pixelBytes * 3 / 2 / 1024 + kSlackKb)
          << "peak " << peakKb << " KB, two small photos " << basePeakKb[output] << " KB, pixels " << pixelBytes / 1024
          << " KB";
    }
  }
}

}  // namespace
