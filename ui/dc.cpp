/*
 * Draws through a wxDC that CDC points to but does not own. Text colours and background mode are
 * kept in the CDC and reach the wxDC at each TextOut; without a wxDC the drawing calls do nothing
 * and the queries give zeros. CPaintDC borrows the context of the current paint and falls back to
 * a client context of its own, while CClientDC makes one whenever the window exists.
 * BlitDibToWindow combines CClientDC and StretchDIBits to put a whole bitmap on a window.
 */
#include "ui/dc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcprint.h>
#include <wx/dcps.h>
#include <wx/image.h>

#include "ui/dib_image.h"
#include "ui/display.h"
#include "ui/paint_context.h"
#include "ui/text_codepage.h"
#include "ui/wnd.h"

namespace {

// A COLORREF holds red in its lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
wxColour ColourFrom(COLORREF color) {
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

int CDC::GetDeviceCaps(int index) const {
  if (!dc_) return 0;
  // Only these two kinds count as printers; the size reported for other contexts is the primary
  // display's, not that of the window drawn on.
  const bool printer = dynamic_cast<wxPostScriptDC*>(dc_) || dynamic_cast<wxPrinterDC*>(dc_);
  switch (index) {
    case HORZRES:
      return printer ? dc_->GetSize().x : PrimaryDisplayFacts().width;
    case VERTRES:
      return printer ? dc_->GetSize().y : PrimaryDisplayFacts().height;
    case LOGPIXELSX:
      return dc_->GetPPI().x;
    case LOGPIXELSY:
      return dc_->GetPPI().y;
    default:
      return 0;
  }
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
  if (!dc_) return;
  // Without the transparent pen the rectangle would get an outline. The right and bottom edges are
  // exclusive: {10, 10, 30, 20} covers 20 by 10 pixels.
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
  wxImage image = ImageFromDib(bits, header, nullptr, xSrc, ySrc, widthSrc, heightSrc);
  if (!image.IsOk()) return 0;
  const bool scaled = widthDest != widthSrc || heightDest != heightSrc;
  if (scaled && dynamic_cast<wxPostScriptDC*>(dc_)) {
    // A PostScript page scales the picture itself: its pixels go out once at their own
    // size, not resampled to the printer's resolution.
    double userX = 1.0, userY = 1.0;
    dc_->GetUserScale(&userX, &userY);
    const double scaleX = static_cast<double>(widthDest) / widthSrc;
    const double scaleY = static_cast<double>(heightDest) / heightSrc;
    dc_->SetUserScale(userX * scaleX, userY * scaleY);
    // The user scale multiplies the position too, so it is divided out first: a bitmap 100 pixels
    // wide drawn 400 wide at x 200 has scaleX 4 and is placed at 50.
    dc_->DrawBitmap(wxBitmap(image), static_cast<wxCoord>(xDest / scaleX), static_cast<wxCoord>(yDest / scaleY), false);
    // Later drawing on the same page relies on the caller's scale being back.
    dc_->SetUserScale(userX, userY);
    return heightSrc;
  }
  if (scaled) image.Rescale(widthDest, heightDest, wxIMAGE_QUALITY_NORMAL);
  dc_->DrawBitmap(wxBitmap(image), xDest, yDest, false);
  return heightSrc;
}

// own_ stays null when a paint context was found, so the destructor deletes only a context made
// here.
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
  // A negative height marks rows stored top-down. The source rectangle needs the plain row count,
  // while the header goes on with its sign intact.
  const int height = header.height < 0 ? -header.height : header.height;
  return dc.StretchDIBits(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                          header.width, height, bits, header) > 0;
}
