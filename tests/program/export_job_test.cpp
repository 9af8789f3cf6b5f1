// The program's export jobs run as a child process on a small photo series: the object
// movie, the Motion-JPEG clip and the picture strip judged by ffprobe and ImageMagick, and
// the web page loaded in headless chromium with a stand-in viewer, or refused with the
// missing viewer files named.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/stand_in_viewer.h"
#include "imaging/scratch_folder.h"
#include "program/authoring_plugin_files.h"
#include "program/program_runner.h"

namespace {

constexpr int kPhotos = 3;
const char kSuccess[] = "is stitched successfully!";

// Tone correction off, so that the frames are plain resizes of the photos.
const char kProfile[] = "[Settings]\nAutoBlend=0\nAutoContrast=0\n";

class ExportJobTest : public testing::Test {
 protected:
  // The photos every test reads: 1700 x 1200 gradients, different per index.
  static void SetUpTestSuite() {
    photos_ = std::make_unique<TempFolder>("vxq-export-photos-");
    static const char* const kColours[] = {"red", "blue", "green", "yellow"};
    for (int k = 1; k <= kPhotos; ++k) {
      std::string out;
      ASSERT_EQ(RunCommand("convert -size 1700x1200 gradient:" + std::string(kColours[k - 1]) + "-" + kColours[k] +
                               " -quality 95 " + Quote(Photo(k)),
                           &out),
                0)
          << out;
    }
  }
  static void TearDownTestSuite() { photos_.reset(); }

  static std::string Photo(int k) { return photos_->Path() + "/mug" + std::to_string(k) + ".jpg"; }
  static std::string Series() { return photos_->Path() + "/mug1#" + std::to_string(kPhotos) + ".jpg"; }

  ExportJobTest() : folder(AuthoringPluginFiles(), ReadBytes(VXQ_SETTINGS_FILE)) {
    WriteBytes(folder.ProfileFile(), kProfile);
  }

  static void ExpectDone(const ProgramRun& run) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(kSuccess), std::string::npos) << run.out;
  }

  // ffprobe's `entries` (codec, size, frame count) of each stream, one line per stream.
  static std::string Streams(const std::string& file, const std::string& entries) {
    std::string out;
    EXPECT_EQ(RunCommand("ffprobe -v error -count_frames -show_entries stream=" + entries + " -of csv=p=0 " + Quote(file),
                         &out),
              0)
        << out;
    return out;
  }

  // Each frame ffmpeg decodes from `clip`, its left `size` part, matches the box resize of
  // its photo, in order.
  void ExpectFramesArePhotos(const std::string& clip, const std::string& size) {
    std::string out;
    ASSERT_EQ(RunCommand("ffmpeg -v error -i " + Quote(clip) + " -map 0:v:0 " + Quote(folder.Work() + "frame%d.png"), &out),
              0)
        << out;
    for (int k = 1; k <= kPhotos; ++k) {
      RunCommand("convert " + Quote(Photo(k)) + " -filter box -resize '" + size + "!' " + Quote(folder.Work() + "photo.png") +
                     " && convert " + Quote(folder.Work() + "frame" + std::to_string(k) + ".png") + " -crop " + size +
                     "+0+0 +repage " + Quote(folder.Work() + "frame.png") + " && compare -metric RMSE " +
                     Quote(folder.Work() + "frame.png") + " " + Quote(folder.Work() + "photo.png") + " null:",
                 &out);
      const std::size_t open = out.find('(');
      ASSERT_NE(open, std::string::npos) << out;
      EXPECT_LT(std::stod(out.substr(open + 1)), 0.03) << clip << " frame " << k;
    }
  }

  void PutViewerFiles() {
    WriteBytes(folder.Bin() + "VXQview.js", kStandInViewer);
    WriteBytes(folder.Bin() + "VXQview.jar", "stand-in applet");
    ASSERT_EQ(RunCommand("convert -size 20x20 xc:gray " + Quote(folder.Bin() + "panel.jpg") + " && cp " +
                         Quote(folder.Bin() + "panel.jpg") + " " + Quote(folder.Bin() + "slider.jpg")),
              0);
  }

  std::string Browse(const std::string& page) {
    std::string dom;
    RunCommand(HeadlessDomCommand(Quote("file://" + page), Quote(folder.Tmp() + "chromium-profile")), &dom);
    return dom;
  }

  ProgramFolder folder;

 private:
  static std::unique_ptr<TempFolder> photos_;
};

std::unique_ptr<TempFolder> ExportJobTest::photos_;

TEST_F(ExportJobTest, MovIsAnObjectMovieOfJpegFramesWithItsVrTracks) {
  ExpectDone(folder.Run({"-o", "turntable.mov", Series()}));
  const std::string movie = folder.Work() + "turntable.mov";
  // Frames of 446 x 315 (the output size of these photos) less 16 rows.
  EXPECT_EQ(Streams(movie, "codec_tag_string,width,height,nb_read_frames"), "jpeg,423,299,3\nqtvr,N/A\nobje,N/A\n");
  ExpectFramesArePhotos(movie, "423x299");
}

TEST_F(ExportJobTest, AviAndJpegOutputsHoldTheFramesAtThePageHeight) {
  // The page of 380 x 210 narrowed to the photos' shape: frames of 297 x 210, in the clip
  // as uncompressed bitmaps whose width is padded to a multiple of 4.
  ExpectDone(folder.Run({"-o", "turntable.avi", Series()}));
  EXPECT_EQ(Streams(folder.Work() + "turntable.avi", "codec_name,width,height,nb_read_frames"), "rawvideo,300,210,3\n");
  ExpectFramesArePhotos(folder.Work() + "turntable.avi", "297x210");

  // The strip sets the frames side by side in cells of the page's width.
  ExpectDone(folder.Run({"-o", "turntable.jpg", Series()}));
  std::string out;
  ASSERT_EQ(RunCommand("identify -format '%m %w %h' " + Quote(folder.Work() + "turntable.jpg"), &out), 0) << out;
  EXPECT_EQ(out, "JPEG 1140 210");
  EXPECT_FALSE(std::filesystem::exists(folder.Work() + "turntable.html")) << "a page only with -htm";
}

TEST_F(ExportJobTest, HtmPageLoadsItsStripInTheViewerWithoutScriptErrors) {
  PutViewerFiles();
  for (const bool panel : {false, true}) {
    std::vector<std::string> args = {"-o", "turntable.jpg", "-htm", Series()};
    if (panel) args.insert(args.begin() + 3, "-panel");
    ExpectDone(folder.Run(args));
    const std::string dom = Browse(folder.Work() + "turntable.html");
    EXPECT_FALSE(HasScriptError(dom)) << "panel " << panel << "\n" << dom;
    EXPECT_NE(dom.find("STRIP 1140x210"), std::string::npos) << "panel " << panel << "\n" << dom;
    EXPECT_TRUE(std::filesystem::exists(folder.Work() + "VXQview.js"));
    EXPECT_EQ(std::filesystem::exists(folder.Work() + "slider.jpg"), panel);
  }
}

TEST_F(ExportJobTest, HtmWithoutTheViewerFilesNamesThemAndExitsOne) {
  const ProgramRun run = folder.Run({"-o", "turntable.jpg", "-htm", "-panel", Series()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  for (const char* missing : {"VXQview.js", "panel.jpg", "slider.jpg"}) {
    EXPECT_NE(run.err.find("Can't find file " + folder.Bin() + missing), std::string::npos) << run.err;
  }
  EXPECT_EQ(run.err.find("VXQview.jar"), std::string::npos) << "a strip page needs no applet\n" << run.err;
  // The page and the strip are written all the same.
  EXPECT_TRUE(std::filesystem::exists(folder.Work() + "turntable.html"));
  EXPECT_TRUE(std::filesystem::exists(folder.Work() + "turntable.jpg"));
}

}  // namespace
