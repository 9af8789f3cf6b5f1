// A batch run's memory is bounded by its output: whatever the photos' size and count,
// its peak beyond what the program takes to publish two small photos stays within the
// strip's own pixels times 1.5 plus 64 MB. Skipped under the sanitizers, whose shadow
// memory the limit does not allow for.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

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

  // Publishes `source` as an archive; the run's peak memory and the strip's pixel bytes.
  void Publish(const std::string& source, long* peakKb, long* stripBytes) {
    const ProgramRun run = folder.Run({"-o", "object.vxq", source});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    *peakKb = run.peakKb;
    std::string out;
    // Read from the header only: the strip is taller than ImageMagick opens.
    const std::string strip = "unzip -p " + Quote(folder.Work() + "object.vxq") + " object.jpg";
    ASSERT_EQ(RunCommand(strip + " | identify -ping -format '%w %h' -", &out), 0) << out;
    std::istringstream size(out);
    long width = 0, height = 0;
    size >> width >> height;
    *stripBytes = width * height * 3;
  }

  ProgramFolder folder;
  static std::unique_ptr<TempFolder> photos_;
};

std::unique_ptr<TempFolder> BatchMemoryTest::photos_;

TEST_F(BatchMemoryTest, PeakStaysWithinTheStripAndAHeadroomWhateverThePhotos) {
  long basePeakKb = 0, baseBytes = 0;
  Publish(std::string(VXQ_SAMPLES_DIR) + "/turntable_01#2.jpg", &basePeakKb, &baseBytes);
  for (const Series& series : kSeries) {
    SCOPED_TRACE(series.name);
    long peakKb = 0, stripBytes = 0;
    Publish(photos_->Path() + "/" + series.name + "_01#" + std::to_string(series.count) + ".jpg", &peakKb,
            &stripBytes);
    ASSERT_GT(stripBytes, 0);
    EXPECT_LE(peakKb - basePeakKb, stripBytes * 3 / 2 / 1024 + kSlackKb)
        << "peak " << peakKb << " KB, two small photos " << basePeakKb << " KB, strip " << stripBytes / 1024 << " KB";
  }
}

}  // namespace
