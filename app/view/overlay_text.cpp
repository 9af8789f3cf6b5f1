/*
 * Draws text through a device context, whose background mode and text colour stay changed
 * afterwards.
 */
#include "app/view/overlay_text.h"

#include "gfx/gdi.h"

void WriteOverlayText(HDC dc, const std::string& text, int x, int y, COLORREF colour) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
}
