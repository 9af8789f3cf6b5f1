// Motion-JPEG frames: each frame of the stream is one baseline JPEG image, coded and
// decoded with libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/avi/avi_dib.h"

namespace avi {

// Decodes one JPEG image into a packed 24-bit frame (header, bottom-up B, G, R rows).
// false for data libjpeg refuses or a picture over `maxBytes`; the frame is then empty.
bool DecodeMjpegFrame(const uint8_t* data, size_t size, size_t maxBytes, std::vector<uint8_t>* frame);

// Codes the rows of a packed frame (`header`, its colour table `colors` for 8 bits,
// `bits` bottom-up) as a JPEG of `quality` (1-100). Bit counts 8, 16 (5:5:5), 24 and
// 32. false when libjpeg fails.
bool EncodeMjpegFrame(const InfoHeader& header, const uint8_t* colors, const uint8_t* bits,
                      int quality, std::vector<uint8_t>* jpeg);

}  // namespace avi
