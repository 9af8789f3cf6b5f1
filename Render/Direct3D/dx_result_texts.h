// The texts of the DirectDraw and Direct3D result codes (and of the system codes
// DirectDraw passes on), as the render plug-in shows them after "CAUSE: ".
#pragma once

#include <cstdint>

// The code's text, or null for a code that is not a DirectX one.
const char* DirectXResultText(std::int32_t code);
