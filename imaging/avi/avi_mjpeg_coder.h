// The Motion-JPEG frame coder that the AVI file layer's writer is given: each frame of
// the stream becomes one baseline JPEG image through the image library's JPEG coder.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/avi/avi_dib.h"

// Codes the rows of a packed frame (`header`, its colour table `colors` for 8 bits,
// `bits` bottom-up, or top-down for a negative height) as a JPEG of `quality` (1-100).
// Bit counts 8, 16 (5:5:5), 24 and 32. false when libjpeg fails.
bool EncodeMjpegFrame(const avi::InfoHeader& header, const uint8_t* colors, const uint8_t* bits, int quality,
                      std::vector<uint8_t>* jpeg);
