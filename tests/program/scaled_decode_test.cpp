// Photos decoded scaled down by the JPEG library give the frames a full-size decode
// gives, but for rounding: each output kind made from a JPEG series is held against the
// same kind made from the same pixels stored losslessly (BMP, always decoded at full
// size), on photograph-like pictures large enough that the JPEG ones are decoded at a
// quarter of their size.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imaging/scratch_folder.h"
#include "program/authoring_plugin_files.h"
#include "program/program_runner.h"

namespace {

const char kSuccess[] = "is stitched successfully!";
constexpr double kLeastPsnr = 40.0;

class ScaledDecodeTest : public testing::Test {
 protected:
  // Two 3000 x 2250 photos: fractal plasma with noise and hard-edged shapes, the second
  // the first mirrored; each also as the BMP of its decoded pixels.
  static void SetUpTestSuite() {
    photos_ = std::make_unique<TempFolder>("vxq-scaled-photos-");
    const std::string first = Photo(1, "jpg"), second = Photo(2, "jpg");
    std::string out;
    ASSERT_EQ(RunCommand("convert -size 3000x2250 -seed 7 plasma:fractal -attenuate 0.3 +noise Gaussian "
                         "-fill black -draw 'rectangle 300,400 1000,1500' -fill white -draw 'circle 2000,1100 2300,1500' "
                         "-quality 90 " + Quote(first) + " && convert " + Quote(first) + " -flop -quality 90 " +
                         Quote(second) + " && convert " + Quote(first) + " " + Quote(Photo(1, "bmp")) + " && convert " +
                         Quote(second) + " " + Quote(Photo(2, "bmp")),
                         &out),
              0)
        << out;
  }
  static void TearDownTestSuite() { photos_.reset(); }

  static std::string Photo(int k, const std::string& extension) {
    return photos_->Path() + "/shot" + std::to_string(k) + "." + extension;
  }

  ScaledDecodeTest() : folder(AuthoringPluginFiles(), ReadBytes(VXQ_SETTINGS_FILE)) {}

  // Publishes the series of `extension` photos as `output`; the pictures of its frames
  // as `name`N.png (N from 1), or the one strip as `name`1.png.
  void Publish(const std::string& extension, const std::string& output, const std::string& name) {
    const ProgramRun run = folder.Run({"-o", output, photos_->Path() + "/shot1#2." + extension});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(run.out.find(kSuccess), std::string::npos) << run.out;
    const std::string file = folder.Work() + output;
    const std::string kind = output.substr(output.rfind('.') + 1);
    std::string command;
    if (kind == "vxq") {
      command = "unzip -p " + Quote(file) + " " + Quote(output.substr(0, output.rfind('.')) + ".jpg") + " | convert - " +
                Quote(folder.Work() + name + "1.png");
    } else if (kind == "jpg") {
      command = "convert " + Quote(file) + " " + Quote(folder.Work() + name + "1.png");
    } else {
      command = "ffmpeg -v error -i " + Quote(file) + " -map 0:v:0 " + Quote(folder.Work() + name + "%d.png");
    }
    std::string out;
    ASSERT_EQ(RunCommand(command, &out), 0) << out;
  }

  ProgramFolder folder;

 private:
  static std::unique_ptr<TempFolder> photos_;
};

std::unique_ptr<TempFolder> ScaledDecodeTest::photos_;

TEST_F(ScaledDecodeTest, EveryOutputKindMatchesTheFullSizeDecodeButForRounding) {
  const struct {
    const char* kind;
    int pictures;  // frames of a clip, or the one strip
  } cases[] = {{"vxq", 1}, {"jpg", 1}, {"avi", 2}, {"mov", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string kind = c.kind;
    Publish("jpg", "scaled_" + kind + "." + kind, "scaled_" + kind + "_");
    Publish("bmp", "whole_" + kind + "." + kind, "whole_" + kind + "_");
    for (int k = 1; k <= c.pictures; ++k) {
      std::string out;
      RunCommand("compare -metric PSNR " + Quote(folder.Work() + "scaled_" + kind + "_" + std::to_string(k) + ".png") +
                     " " + Quote(folder.Work() + "whole_" + kind + "_" + std::to_string(k) + ".png") + " null:",
                 &out);
      ASSERT_FALSE(out.empty());
      const double psnr = out.rfind("inf", 0) == 0 ? 1e9 : std::stod(out);
      EXPECT_GE(psnr, kLeastPsnr) << "picture " << k << ": " << out;
    }
  }
}

}  // namespace
