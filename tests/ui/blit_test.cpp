// A bottom-up B, G, R bitmap drawn into a window, read back from the X screen by
// ImageMagick's import.
#include <cstdlib>
#include <filesystem>

#include "imaging/scratch_folder.h"
#include "platform/ui/dc.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;

namespace {

// The outside-tool runner of the scratch folder.
struct Tools : ScratchFolder {
  using ScratchFolder::Run;
};

// 64 x 64: red | green over blue | white, stored bottom row first.
std::vector<std::uint8_t> QuadrantDib(dib::InfoHeader& header) {
  header.width = 64;
  header.height = 64;
  header.bitCount = 24;
  std::vector<std::uint8_t> bits(dib::RowStride(64, 24) * 64);
  for (int stored = 0; stored < 64; ++stored) {
    const int y = 63 - stored;
    for (int x = 0; x < 64; ++x) {
      std::uint8_t r = 255, g = 255, b = 255;
      if (y < 32 && x < 32) g = b = 0;
      if (y < 32 && x >= 32) r = b = 0;
      if (y >= 32 && x < 32) r = g = 0;
      std::uint8_t* p = &bits[stored * dib::RowStride(64, 24) + x * 3];
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
  return bits;
}

// The colour of one pixel of a picture as "#RRGGBB".
std::string PixelAt(const std::string& picture, int x, int y) {
  std::string output;
  Tools::Run("convert " + Quote(picture) + " -crop 1x1+" + std::to_string(x) + "+" +
                         std::to_string(y) + " txt:-",
                     &output);
  // "# ImageMagick pixel enumeration: ...\n0,0: (65535,0,0)  #FF0000  red"
  const std::size_t hash = output.find(" #");
  return hash == std::string::npos ? output : output.substr(hash + 1, 7);
}

}  // namespace

TEST_F(GuiTest, StretchedDibShowsItsQuadrantsOnTheScreen) {
  dib::InfoHeader header;
  const std::vector<std::uint8_t> bits = QuadrantDib(header);
  view_->draw = [&](CDC* dc) {
    dc->FillSolidRect(view_->GetClientRect(), MakeColorRef(0, 0, 0));
    dc->StretchDIBits(0, 0, 128, 128, 0, 0, 64, 64, bits.data(), header);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(MakeColorRef(255, 255, 0));
    dc->TextOut(140, 10, "Text");
  };
  view_->Invalidate();
  PumpFor(300);
  const POINT origin = view_->ClientToScreen(POINT{0, 0});
  const RECT onScreen{origin.x, origin.y, origin.x + 128, origin.y + 128};
  const std::string picture = folder_->Path() + "/blit.png";
  std::string output;
  ASSERT_EQ(Tools::Run("import -window root -crop 128x128+" + std::to_string(onScreen.left) + "+" +
                                   std::to_string(onScreen.top) + " +repage " + Quote(picture),
                               &output),
            0)
      << output;
  if (const char* keep = std::getenv("VXQ_TEST_KEEP")) {
    std::filesystem::copy_file(picture, std::string(keep) + "/blit.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_EQ(PixelAt(picture, 20, 20), "#FF0000");
  EXPECT_EQ(PixelAt(picture, 100, 20), "#00FF00");
  EXPECT_EQ(PixelAt(picture, 20, 100), "#0000FF");
  EXPECT_EQ(PixelAt(picture, 100, 100), "#FFFFFF");
}

TEST_F(GuiTest, WindowBlitCoversTheDestinationAndRefusesOddBitmaps) {
  dib::InfoHeader header;
  const std::vector<std::uint8_t> bits = QuadrantDib(header);
  EXPECT_TRUE(BlitDibToWindow(view_->GetSafeHwnd(), RECT{0, 0, 64, 64}, bits.data(), header));
  dib::InfoHeader palette = header;
  palette.bitCount = 8;
  EXPECT_FALSE(BlitDibToWindow(view_->GetSafeHwnd(), RECT{0, 0, 64, 64}, bits.data(), palette));
  EXPECT_FALSE(BlitDibToWindow(nullptr, RECT{0, 0, 64, 64}, bits.data(), header));
}
