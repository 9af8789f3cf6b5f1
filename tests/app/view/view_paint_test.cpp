// The view's paint while it cannot draw: the client area black with "PAUSED" in yellow.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "app/ports/port_fixture.h"
#include "ui/dc.h"

namespace {

using ViewPaint = PortTest;

TEST_F(ViewPaint, WithoutARendererThePaintShowsPaused) {
  const RECT client = view->GetClientRect();
  wxBitmap bitmap(client.right, client.bottom, 24);
  {
    // The inner scope destroys the memory DC before the bitmap is converted, since a bitmap should
    // not be read while it is still selected into a DC.
    wxMemoryDC memory(bitmap);
    // The white start makes unpainted pixels count as other, so only a real fill can reach the
    // black total.
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    CDC dc(&memory);
    static_cast<CView*>(view)->OnDraw(&dc);
  }
  const wxImage image = bitmap.ConvertToImage();
  int yellow = 0, black = 0, other = 0;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      if (r == 0 && g == 0 && b == 0) {
        ++black;
      } else if (r > 200 && g > 200 && b < 80) {
        ++yellow;
        EXPECT_LT(y, 30) << "the text stays at the top";
      } else {
        ++other;
      }
    }
  }
  EXPECT_GT(yellow, 20);
  // For a 400 x 300 client area more than 108000 of the 120000 pixels must be black.
  EXPECT_GT(black, image.GetWidth() * image.GetHeight() * 9 / 10) << "the client area is filled black";
}

}  // namespace
