// Motion-JPEG frames: each frame of the stream is one baseline JPEG image, decoded with
// libjpeg. The writer codes frames through the coder its caller gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/avi/avi_dib.h"

namespace avi {

// Decodes one JPEG image into a packed 24-bit frame (header, bottom-up B, G, R rows).
// false for data libjpeg refuses or a picture over `maxBytes`; the frame is then empty.
bool DecodeMjpegFrame(const uint8_t* data, size_t size, size_t maxBytes, std::vector<uint8_t>* frame);

}  // namespace avi
