// Text rasterised into a one-bit mask, as a texture's text is drawn: the graphics layer's
// text on a surface's device context, in a bold font that is not antialiased.
#pragma once

#include <cstdint>
#include <vector>

// `text` drawn with the top-left corner of its cell at (x, y) into a mask of width x height
// pixels, row by row, 1 where a glyph pixel is set and 0 elsewhere (the cell's background
// is not part of the text). The font is the family `face`, bold, `pixelHeight` pixels
// high. Empty when no surface or font could be had.
std::vector<std::uint8_t> RenderTextMask(const char* text, const char* face, int pixelHeight, int x, int y,
                                         int width, int height);
