// What the image chooser lists and draws, without its window: numbered series walked on
// disk (gaps, the file cap, camera dates), saved objects and projects with their frames
// and turn, the preview's turned and blended pixels, panoramas, the slider's snap and
// the file types' extensions.
#include <filesystem>

#include "authoring/chooser_images.h"
#include "authoring/chooser_preview.h"
#include "authoring/image_chooser.h"
#include "authoring_fixture.h"
#include "common/file_bytes.h"

namespace {

class ChooserImagesTest : public AuthoringTest {
 protected:
  std::vector<std::string> Names(const std::vector<std::string>& paths) const {
    std::vector<std::string> out;
    for (const std::string& path : paths) out.push_back(std::filesystem::path(path).filename().string());
    return out;
  }
  void DatedPhoto(const std::string& name, const std::string& date, int index) {
    MakePhoto(At(name), 32, 24, index);
    std::string output;
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original -DateTimeOriginal=" + Quote(date) + " -ModifyDate=" +
                             Quote(date) + " " + Quote(At(name)),
                         &output),
              0)
        << output;
  }
};

TEST_F(ChooserImagesTest, ANumberedSeriesSkipsGapsStopsAtItsCapAndAtACameraPause) {
  for (const char* name : {"IMG_0007.jpg", "IMG_0008.jpg", "IMG_0010.jpg", "IMG_0300.jpg"}) WriteBytes(At(name), "x");
  EXPECT_EQ(Names(NumberedSeriesFiles(At("IMG_0007.jpg"), true)),
            (std::vector<std::string>{"IMG_0007.jpg", "IMG_0008.jpg", "IMG_0010.jpg"}))
      << "names are tried 128 times, files without a date never end the walk";
  EXPECT_EQ(Names(NumberedSeriesFiles(At("IMG_0007.jpg"), false)), (std::vector<std::string>{"IMG_0007.jpg"}));
  EXPECT_TRUE(NumberedSeriesFiles(At("IMG_0009.jpg"), true).empty());

  for (int i = 0; i < 70; ++i) WriteBytes(At("turn" + std::to_string(100 + i) + ".jpg"), "x");
  const std::vector<std::string> long_series = NumberedSeriesFiles(At("turn100.jpg"), true);
  ASSERT_EQ(long_series.size(), 64u);
  EXPECT_EQ(Names(long_series).back(), "turn163.jpg");

  // Letters and number step together when the next name of both exists.
  for (const char* name : {"a1.jpg", "b2.jpg", "c3.jpg", "a2.jpg"}) WriteBytes(At(name), "x");
  EXPECT_EQ(Names(NumberedSeriesFiles(At("a1.jpg"), true)), (std::vector<std::string>{"a1.jpg", "b2.jpg", "c3.jpg"}));

  DatedPhoto("cup1.jpg", "2004:05:06 07:08:00", 0);
  DatedPhoto("cup2.jpg", "2004:05:06 07:10:00", 1);  // 120 s later: same series
  DatedPhoto("cup3.jpg", "2004:05:06 07:12:01", 2);  // 121 s later: the next one
  EXPECT_EQ(Names(NumberedSeriesFiles(At("cup1.jpg"), true)), (std::vector<std::string>{"cup1.jpg", "cup2.jpg"}));
}

TEST_F(ChooserImagesTest, SavedObjectsListTheirFramesAndTurnAndProjectsTheirMaps) {
  // One strip of 36 frames of 64 x 48, turned 270 degrees, as an archive and a project.
  MakePhoto(At("B.jpg"), 64, 48 * 36, 0);
  const std::string records = Bytes8().str("MAPNAME").i32(6).str("B.jpg").text +
                              Bytes8().str("FRAMES").i32(4).i32(36).text +
                              Bytes8().str("ROTATE").i32(4).f32(270.0f).text;
  WriteBytes(At("main.xql"), records);
  std::string output;
  ASSERT_EQ(RunCommand("cd " + Quote(root) + " && zip -q obj.vxq B.jpg main.xql", &output), 0) << output;
  WriteBytes(At("proj.vxp"), records + Bytes8().str("MAPNAME").i32(9).str("gone.jpg").text);

  for (const char* name : {"obj.vxq", "proj.vxp"}) {
    ChooserImages images;
    images.folder = root + "/";
    EXPECT_EQ(images.AddImage(name), 36) << name;
    ASSERT_EQ(images.records.size(), 36u) << name << ": the missing map is dropped";
    EXPECT_EQ(images.rotation, 3) << name;
    EXPECT_EQ(images.StripFrames(), 36);
    const CImageBuf* frame = images.RecordImage(35);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 64);
    EXPECT_EQ(frame->height, 48);
  }

  ChooserImages images;
  images.folder = root + "/";
  WriteBytes(At("solo.vxq"), "not an archive");
  EXPECT_EQ(images.AddImage("solo.vxq"), 0) << "its picture solo.jpg is missing";
  MakePhoto(At("solo.jpg"), 40, 30, 1);
  EXPECT_EQ(images.AddImage("solo.vxq"), 1);
  EXPECT_EQ(images.AddImage("clip.avi"), 0);
  WriteBytes(At("notes.jpg"), "text");
  EXPECT_EQ(images.AddImage("notes.jpg"), 0);
  std::filesystem::create_symlink(At("solo.jpg"), At("link.jpg"));
  EXPECT_EQ(images.AddImage("link.jpg"), 1);
  ASSERT_EQ(images.records.size(), 2u);
  EXPECT_EQ(images.records[1].path, At("solo.jpg")) << "a link stands for its target";
}

// A picture of 2 x 1 pixels: red, then blue (RGB bytes).
struct TwoPixels {
  TwoPixels() {
    picture.width = 2;
    picture.height = 1;
    picture.bytesPerPixel = 3;
    picture.pixels = bytes;
  }
  ~TwoPixels() { picture.pixels = nullptr; }
  std::uint8_t bytes[6] = {255, 0, 0, 0, 0, 255};
  CImageBuf picture;
};

TEST(ChooserPreview, PicturesAreFittedTurnedAndBlendedOverTheirBackground) {
  TwoPixels two;
  constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
  // Turned clockwise as seen: where the red pixel shows.
  const struct {
    int rotation;
    int x, y;  // a point inside the red half
  } cases[] = {{0, 20, 50}, {1, 50, 20}, {2, 80, 50}, {3, 50, 80}};
  for (const auto& c : cases) {
    PreviewCanvas canvas;
    canvas.Resize(100, 100);
    PreviewPainter painter;
    ASSERT_TRUE(painter.Draw(canvas, two.picture, c.rotation, 0.0, false));
    EXPECT_EQ(canvas.At(c.x, c.y), kRed) << c.rotation;
    EXPECT_EQ(canvas.At(100 - c.x - 1, 100 - c.y - 1), kBlue) << c.rotation;
    EXPECT_EQ(canvas.At(2, 2), canvas.background) << "margins around the fitted picture";
  }

  // A neighbour slides in from the right while the picture slides out to the left.
  TwoPixels other;
  other.bytes[0] = 0;
  other.bytes[1] = 255;  // green, blue
  PreviewCanvas canvas;
  canvas.Resize(100, 60);
  PreviewPainter painter;
  painter.Draw(canvas, two.picture, 0, 0.5, false);
  painter.Draw(canvas, other.picture, 0, -0.5, false);
  EXPECT_EQ(canvas.At(20, 30), kBlue);
  EXPECT_EQ(canvas.At(70, 30), 0x00FF00u);

  // Alpha over a checkerboard of grey and white; small pictures over white.
  std::uint8_t rgba[4 * 4] = {};
  for (int i = 0; i < 4; ++i) rgba[i * 4 + 3] = 128;  // black, half covered
  CImageBuf glass;
  glass.width = 2;
  glass.height = 2;
  glass.bytesPerPixel = 4;
  glass.pixels = rgba;
  canvas.Resize(300, 300);
  PreviewPainter().Draw(canvas, glass, 0, 0.0, false);
  EXPECT_EQ(canvas.At(6, 6), 0x7F7F7Fu) << "white cell";
  EXPECT_EQ(canvas.At(6, 10), 0x404040u) << "grey cell";
  canvas.Resize(60, 60);
  PreviewPainter().Draw(canvas, glass, 0, 0.0, false);
  EXPECT_EQ(canvas.At(10, 10), 0x7F7F7Fu);
  glass.pixels = nullptr;
}

TEST(ChooserPreview, PanoramasScrollInStepsAndTheSliderSnapsToPicturesCloseBy) {
  EXPECT_EQ(PanoramaSteps(2000, 500, 0), 6);
  EXPECT_EQ(PanoramaSteps(2000, 500, 1), 0) << "upright once turned";
  EXPECT_EQ(PanoramaSteps(1700, 1000, 0), 0);
  // Released close to a picture the thumb steps there by units / 16; between two it stays.
  const struct {
    int position, units;
    std::vector<int> path;
  } snaps[] = {{64 * 3 + 20, 64, {}},          {64 * 3 + 10, 64, {198, 194, 192}},
               {64 * 3 + 50, 64, {246, 250, 254, 256}}, {192, 64, {}},
               {3, 1, {}},                     {2 * 8 + 2, 8, {17, 16}}};
  for (const auto& s : snaps) EXPECT_EQ(SliderSnapPath(s.position, s.units), s.path) << s.position;

  // A panorama scrolled to its end shows its right edge at the panel's right edge.
  std::uint8_t strip[4 * 3] = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0};
  CImageBuf wide;
  wide.width = 4;
  wide.height = 1;
  wide.bytesPerPixel = 3;
  wide.pixels = strip;
  PreviewCanvas canvas;
  canvas.Resize(100, 42);  // fitted 120 x 30
  PreviewPainter().Draw(canvas, wide, 0, 0.0, true);
  EXPECT_EQ(canvas.At(0, 20), 0xFF0000u);
  PreviewPainter().Draw(canvas, wide, 0, 1.0, true);
  EXPECT_EQ(canvas.At(99, 20), 0x00FF00u);
  wide.pixels = nullptr;
}

TEST(ChooserFilter, ExtensionsComeFromTheFileTypes) {
  const std::string filter = CDlgImage::kPictureFilter;
  EXPECT_EQ(CDlgImage::FilterExtension(filter, 1), ".jpg");
  EXPECT_EQ(CDlgImage::FilterExtension(filter, 3), ".tga");
  EXPECT_EQ(CDlgImage::FilterExtension(filter, 0), ".JPG");
  EXPECT_EQ(CDlgImage::FilterExtension(filter, 6), ".JPG");
  EXPECT_EQ(CDlgImage::FilterExtension("", 1), ".JPG");
  EXPECT_EQ(CDlgImage::FindFilterIndex(filter, "/p/shot.TIF"), 2);
  EXPECT_EQ(CDlgImage::FindFilterIndex(filter, "/p/shot.png"), 1);
  EXPECT_EQ(CDlgImage::FindFilterIndex(filter, "/p/"), 1);
}

}  // namespace
