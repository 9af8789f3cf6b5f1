/*
 * Draws fills, text and DIB pixels through a wxDC. Text colours and background mode are only
 * stored by their setters and reach the toolkit in TextOut. The paint and client classes differ
 * just in where the wxDC comes from, and BlitDibToWindow builds on a client one to stretch a whole
 * DIB into a window. With no wxDC, the drawing calls do nothing.
 */
#include "platform/ui/dc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include "platform/ui/display.h"
#include "platform/ui/paint_context.h"
#include "platform/ui/text_codepage.h"
#include "platform/ui/wnd.h"

namespace {

// COLORREF keeps red in the low byte: 0xFF8000 gives red 0, green 128 and blue 255.
wxColour ColourFrom(COLORREF color) {
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The source rectangle of a DIB as an RGB image, or an invalid image when refused.
wxImage ImageFromDib(const void* bits, const dib::InfoHeader& header, int xSrc, int ySrc,
                     int widthSrc, int heightSrc) {
  if (!bits || header.compression != 0 || (header.bitCount != 24 && header.bitCount != 32)) {
    return wxImage();
  }
  const int width = header.width;
  const int height = header.height < 0 ? -header.height : header.height;
  // The source rectangle must lie wholly inside the DIB; one that sticks out is refused, not
  // clipped, since the copy loop below checks no bounds.
  if (width <= 0 || height <= 0 || widthSrc <= 0 || heightSrc <= 0 || xSrc < 0 || ySrc < 0 ||
      xSrc + widthSrc > width || ySrc + heightSrc > height) {
    return wxImage();
  }
  // A DIB pads its rows to four bytes, so stepping by pixels alone would skew the picture: 5
  // pixels of 24 bits take 15 bytes but are stored as 16.
  const std::uint64_t stride = dib::RowStride(static_cast<std::uint64_t>(width), header.bitCount);
  const int bytesPerPixel = header.bitCount / 8;
  const auto* base = static_cast<const std::uint8_t*>(bits);
  wxImage image(widthSrc, heightSrc, false);
  unsigned char* out = image.GetData();
  for (int y = 0; y < heightSrc; ++y) {
    const int row = ySrc + y;  // from the top
    // A positive height means the bottom row is stored first: with height 10, row 2 from the top
    // is stored row 7. A negative height stores the top row first.
    const int stored = header.height > 0 ? height - 1 - row : row;
    const std::uint8_t* in = base + stride * static_cast<std::uint64_t>(stored) +
                             static_cast<std::uint64_t>(xSrc) * bytesPerPixel;
    for (int x = 0; x < widthSrc; ++x, in += bytesPerPixel, out += 3) {
      // DIB pixels are blue, green, red and wxImage wants red, green, blue; the fourth byte of a
      // 32-bit pixel is skipped.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return image;
}

}  // namespace

void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
  if (!dc_) return;
  // Without the transparent pen the rectangle would get an outline in whatever pen was last
  // selected.
  dc_->SetPen(*wxTRANSPARENT_PEN);
  dc_->SetBrush(wxBrush(ColourFrom(color)));
  dc_->DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(textColor_, color); }

COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(backColor_, color); }

int CDC::SetBkMode(int mode) { return std::exchange(backMode_, mode); }

void CDC::TextOut(int x, int y, const std::string& text) {
  if (!dc_) return;
  dc_->SetTextForeground(ColourFrom(textColor_));
  dc_->SetTextBackground(ColourFrom(backColor_));
  dc_->SetBackgroundMode(backMode_ == TRANSPARENT ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
  dc_->DrawText(WxFromAnsi(text), x, y);
}

SIZE CDC::GetTextExtent(const std::string& text) const {
  if (!dc_) return SIZE{};
  const wxSize size = dc_->GetTextExtent(WxFromAnsi(text));
  return SIZE{size.x, size.y};
}

int CDC::StretchDIBits(int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc,
                       int widthSrc, int heightSrc, const void* bits, const dib::InfoHeader& header) {
  if (!dc_ || widthDest <= 0 || heightDest <= 0) return 0;
  wxImage image = ImageFromDib(bits, header, xSrc, ySrc, widthSrc, heightSrc);
  if (!image.IsOk()) return 0;
  if (widthDest != widthSrc || heightDest != heightSrc) {
    image.Rescale(widthDest, heightDest, wxIMAGE_QUALITY_NORMAL);
  }
  dc_->DrawBitmap(wxBitmap(image), xDest, yDest, false);
  // The result counts source rows, not drawn ones: 100 rows shrunk to 50 still return 100, and 0
  // means nothing was drawn.
  return heightSrc;
}

// The DC of a paint in progress is borrowed from PaintContext; only without one is a client DC
// made, and that one alone goes into own_ for the destructor to delete.
CPaintDC::CPaintDC(CWnd* window) : CDC(PaintContext::Current(window)) {
  if (!GetWxDC() && window && window->GetWxWindow()) {
    own_ = new wxClientDC(window->GetWxWindow());
    SetWxDC(own_);
  }
}

CPaintDC::~CPaintDC() { delete own_; }

CClientDC::CClientDC(CWnd* window) : CDC(nullptr) {
  if (window && window->GetWxWindow()) {
    own_ = new wxClientDC(window->GetWxWindow());
    SetWxDC(own_);
  }
}

CClientDC::~CClientDC() { delete own_; }

bool BlitDibToWindow(HWND hwnd, const RECT& dest, const void* bits, const dib::InfoHeader& header) {
  CWnd* window = CWnd::FromHandle(hwnd);
  if (!window || !GuiStarted()) return false;
  CClientDC dc(window);
  // Only the source height loses its sign; the header keeps it, because ImageFromDib reads the row
  // order from it.
  const int height = header.height < 0 ? -header.height : header.height;
  return dc.StretchDIBits(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                          header.width, height, bits, header) > 0;
}
