// Which texture pixel format new textures are made in: the number of formats the device
// offers, the one the enumeration or the options asked for, the one in use, and whether
// every texture is made 256 x 256. Indices are -1 (none) at load.
#pragma once

#include <cstdint>

extern std::int32_t g_textureFormatCount;
extern std::int32_t g_requestedTextureFormat;
extern std::int32_t g_currentTextureFormat;
extern std::int32_t g_force256;
