/*
 * Defines the format choice shared by enumeration, selection and options page.
 */
#include "Render/Direct3D/texture_format_state.h"

std::int32_t g_textureFormatCount = 0;
std::int32_t g_requestedTextureFormat = -1;
std::int32_t g_currentTextureFormat = -1;
std::int32_t g_force256 = 0;
