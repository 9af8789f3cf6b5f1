// Reading a node's per-frame key matrices and hide bytes at a fractional frame.
#pragma once

#include <cstdint>
#include <span>

#include "vxq/matrix.h"

// The key matrix of `frame` (fractional) in a track whose frames wrap at `lastFrame`:
// the identity without keys, the only key of a one-key track, else the key of the whole
// frame or the blend toward the next one (frame 0 after the last). Frames past the end
// of the track hold its last key.
matrix KeyMatrixAt(std::span<const matrix> keys, float frame, int lastFrame);

// The whole frame of a fractional frame as an element position: 0 for negative or
// undefined frames.
std::uint32_t WholeFrame(float frame);
