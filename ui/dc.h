// Drawing on windows and printers: solid fills, text in a COLORREF (transparent or on
// its background colour) and device-independent bitmaps (rows of B, G, R[, A] bytes,
// bottom-up for a positive height) stretched onto the device.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dib_info_header.h"
#include "platform/win_types.h"

class wxDC;
class CWnd;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

class CDC {
 public:
  explicit CDC(wxDC* dc) : dc_(dc) {}
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  wxDC* GetWxDC() const { return dc_; }

  void FillSolidRect(const RECT& rect, COLORREF color);
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  int SetBkMode(int mode);
  // Text kept as its 8-bit bytes, shown through the current code page.
  void TextOut(int x, int y, const std::string& text);
  SIZE GetTextExtent(const std::string& text) const;

  // HORZRES, VERTRES: a printer's page in its pixels, else the screen's size; LOGPIXELSX,
  // LOGPIXELSY: the device's pixels per inch. 0 for other indices.
  int GetDeviceCaps(int index) const;

  // Copies the source rectangle of the bitmap (coordinates from its top-left corner)
  // onto the destination rectangle, scaled. 16-, 24- and 32-bit uncompressed rows only;
  // returns the rows drawn, 0 when the bitmap is refused.
  int StretchDIBits(int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc,
                    int widthSrc, int heightSrc, const void* bits, const dib::InfoHeader& header);

 protected:
  void SetWxDC(wxDC* dc) { dc_ = dc; }

 private:
  wxDC* dc_;
  COLORREF textColor_ = 0;
  COLORREF backColor_ = 0xFFFFFF;
  int backMode_ = OPAQUE;
};

// The context of a window's WM_PAINT handler (a client context outside one).
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;

 private:
  wxDC* own_ = nullptr;
};

// Draws on a window's client area at any time.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  wxDC* own_ = nullptr;
};

// The window blit of the graphics layer's primary surface: the whole bitmap onto the
// client rectangle `dest` of `hwnd`. False for an unknown window, no display or a
// refused bitmap.
bool BlitDibToWindow(HWND hwnd, const RECT& dest, const void* bits,
                                const dib::InfoHeader& header);
