// Tone correction of exported frames: tone curves that stretch the contrast around a
// mid level, brightness evened out column by column, and the dominant border colour
// that gives the page its background and the alpha mask its key.
#pragma once

#include <cstdint>

#include "imaging/image/image_buf.h"
#include "vxq/scene_records.h"

// 256 tables of 256 bytes, table k at offset k x 256; without auto brightness only table 0.
extern std::uint8_t g_toneTables[256 * 256];

void BuildToneTables(int autoBrightness, int autoContrast, float brightness, float contrast);
// The tone curve at a (0..255): passes the mid level with the slope of the contrast and
// keeps black and white. Contrast 0 gives a.
int ToneCurve(int a, float level, float contrast);
// (i / 255) to the power g, times 255, in 0..255.
int GammaValue(int i, double g);
// Tone-corrects a 3-byte picture in place through the tables. 1, or 0 for a picture
// too small to correct (left as it was).
int ApplyTone(CImageBuf& picture, int autoBrightness, int autoContrast);
// The most frequent colour of the picture's border band (2% of its width, at least one
// pixel); its share of the band goes to `share` when given. An empty picture gives
// colour 0 and leaves `share`.
color DominantBorderColour(const CImageBuf& picture, float* share = nullptr);
