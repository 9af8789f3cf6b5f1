// Text on the renderer's surface through the device context the renderer hands out.
#pragma once

#include <string>

#include "platform/gdi_types.h"
#include "platform/win_types.h"

// Writes `text` at (x, y) in `colour` with a transparent background.
void WriteOverlayText(HDC dc, const std::string& text, int x, int y, COLORREF colour);
