// The output settings, the output-size rule, the power-of-two canvas and the tone
// correction of exported frames.
#include <gtest/gtest.h>

#include <vector>

#include "authoring/output_settings.h"
#include "authoring/plugin_state.h"
#include "authoring/tone.h"
#include "authoring/vxq_main.h"
#include "platform/profile.h"
#include "platform/scoped_test_home.h"

namespace {

// Checks how exported frames are configured, sized and toned, on small inputs whose results can be
// worked out by hand. Settings and measured photo sizes reach the code through the globals
// g_settings and g_vorlex, so the fixture resets both before each of its tests. The tone tests
// share another global: BuildToneTables must fill g_toneTables before ApplyTone uses it.
class OutputSettingsTest : public testing::Test {
 protected:
  OutputSettingsTest() {
    g_vorlex = VorlexState();
    g_settings = kDefaultSettings;
  }
  ScopedTestHome home;
};

TEST_F(OutputSettingsTest, AFreshProfileGivesTheDefaultsAndSavedValuesComeBack) {
  g_settings.jpegQuality = 1;
  ProfileWriteInt("Settings", "JpegQuality", 75);
  LoadSettings();
  EXPECT_EQ(g_settings.jpegQuality, 75);
  EXPECT_EQ(g_settings.outputWidth, 380);
  g_settings.imageScale = 40;
  SaveSettings();
  // Wipes the 40 from memory, so it can only come back from the saved profile.
  g_settings = kDefaultSettings;
  LoadSettings();
  EXPECT_EQ(g_settings.imageScale, 40);
  RestoreImageDefaults();
  EXPECT_EQ(g_settings.imageScale, 75);
}

TEST_F(OutputSettingsTest, FormatFollowsTheExtension) {
  const struct {
    const char* path;
    int format;
  } cases[] = {{"a.vxq", 0}, {"a.MoV", 1}, {"a.JpG", 2}, {"a.avi", 3}, {"a.gif", 3}, {"dir.jpg/x", 3}};
  // The first unknown extension follows a case that set 2, so its 3 shows that the format is
  // overwritten, not left alone. In the last path the dot belongs to the folder and does not
  // count.
  g_settings.saveFormat = 3;
  for (const auto& c : cases) {
    SetFormatFromPath(c.path);
    EXPECT_EQ(g_settings.saveFormat, c.format) << c.path;
  }
}

TEST_F(OutputSettingsTest, OutputSizeFitsThePageShapeAndNeverExceedsThePhotos) {
  const struct {
    float sourceWidth, sourceHeight;
    int format;
    int width, height;
  } cases[] = {
      {1700, 1200, 0, 446, 315},  // zoomed 570 x 315, narrowed to the photos' shape
      {1700, 1200, 2, 297, 210},  // a JPEG strip keeps the page size
      {200, 100, 0, 200, 100},    // small photos: their own size
      {1, 1, 0, 1, 1},
      {0, 100, 0, -1, -1},        // no measured photos: nothing to fit
  };
  for (const auto& c : cases) {
    g_vorlex.sourceWidth = c.sourceWidth;
    g_vorlex.sourceHeight = c.sourceHeight;
    g_settings.saveFormat = c.format;
    // Both results start at -1, the value expected when there is nothing to fit. Fractions are
    // cut: 315 x 1700 / 1200 = 446.25 gives 446, and 210 x 1700 / 1200 = 297.5 gives 297.
    int width = -1, height = -1;
    ComputeOutputSize(width, height);
    EXPECT_EQ(width, c.width) << c.sourceWidth << " format " << c.format;
    EXPECT_EQ(height, c.height) << c.sourceWidth << " format " << c.format;
  }
}

TEST(PowerOfTwo, TakesTheNearestPowerOfTwoArea) {
  const struct {
    int width, height, toWidth, toHeight, changed;
  } cases[] = {{256, 256, 256, 256, 0}, {300, 200, 256, 256, 1}, {640, 480, 512, 512, 1}, {1, 1, 1, 1, 0}};
  for (const auto& c : cases) {
    int w = c.width, h = c.height;
    // The sizes are changed in place and the return value tells whether they were: 300 x 200 =
    // 60000 lies nearest to 256 x 256 = 65536.
    EXPECT_EQ(CVXQmain::PowerOfTwo(w, h), c.changed) << c.width << "x" << c.height;
    EXPECT_EQ(w, c.toWidth);
    EXPECT_EQ(h, c.toHeight);
  }
}

TEST(ToneCurve, KeepsBlackWhiteAndTheMidLevel) {
  // 255 x (128 / 255) ^ 0.501 is about 180.5, and the fraction is cut.
  EXPECT_EQ(GammaValue(128, 0.501), 180);
  for (int i : {0, 77, 255}) EXPECT_EQ(GammaValue(i, 1.0), i);
  for (int a : {0, 100, 255}) EXPECT_EQ(ToneCurve(a, 37.5f, 0.0f), a);
  EXPECT_EQ(ToneCurve(0, 37.5f, 20.0f), 0);
  EXPECT_EQ(ToneCurve(255, 37.5f, 20.0f), 255);
  EXPECT_EQ(ToneCurve(96, 37.5f, 20.0f), 96);
  // The contrast is stretched about the mid level.
  EXPECT_LT(ToneCurve(60, 37.5f, 20.0f), 60);
  EXPECT_GT(ToneCurve(160, 37.5f, 20.0f), 160);
}

// A 3-byte picture over a vector, every pixel `value`.
struct Flat {
  Flat(int width, int height, std::uint8_t value) : pixels(std::size_t(width) * height * 3, value) {
    image.width = width;
    image.height = height;
    image.bytesPerPixel = 3;
    image.pixels = pixels.data();
  }
  // The vector owns the bytes, so the borrowed pointer is cleared before image is destroyed and
  // its destructor never sees it.
  ~Flat() { image.pixels = nullptr; }
  std::vector<std::uint8_t> pixels;
  CImageBuf image;
};

TEST(ApplyTone, TheSingleTableReachesEveryPixelAlsoOfWidePictures) {
  BuildToneTables(0, 1, 0.0f, 20.0f);
  Flat wide(400, 10, 60);
  EXPECT_EQ(ApplyTone(wide.image, 0, 1), 1);
  for (std::uint8_t v : wide.pixels) ASSERT_EQ(v, g_toneTables[60]);
  // Without this the loop above would also pass for a table that maps 60 to itself and a picture
  // left untouched.
  EXPECT_NE(g_toneTables[60], 60);

  BuildToneTables(1, 1, 0.0f, 20.0f);
  Flat dark(40, 40, 30);
  EXPECT_EQ(ApplyTone(dark.image, 1, 1), 1);
  EXPECT_GT(dark.pixels[0], 30);  // a dark picture is brightened
  Flat thin(40, 1, 30);
  EXPECT_EQ(ApplyTone(thin.image, 1, 1), 0);  // half its height is no window
  EXPECT_EQ(thin.pixels[0], 30);
}

TEST(DominantBorderColour, CountsTheBorderBandOfTwoPercent) {
  Flat picture(300, 200, 0);
  int greys = 0;
  // Inside the 6-pixel band: grey; the rest of the border: black, but less of it.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const bool band = y < 6 || y >= 194 || x < 6 || x >= 294;
      // The columns left of 200 hold 200 x 200 - 194 x 188 = 3528 band pixels, against 2328 black
      // ones further right, so grey wins with a share of about 0.60.
      const bool grey = band && (x < 200);
      greys += grey;
      if (grey) std::fill_n(&picture.pixels[(std::size_t(y) * 300 + x) * 3], 3, std::uint8_t(128));
    }
  }
  float share = -1;
  const color c = DominantBorderColour(picture.image, &share);
  EXPECT_EQ(c.r, 128);
  const float band = 300.0f * 200 - 288.0f * 188;
  EXPECT_NEAR(share, greys / band, 1e-6);
  EXPECT_EQ(greys, 3528);
  CImageBuf empty;
  // With no pixels to count, the caller's share must stay as it was.
  share = 0.5f;
  EXPECT_EQ(DominantBorderColour(empty, &share).r, 0);
  EXPECT_EQ(share, 0.5f);
}

}  // namespace
