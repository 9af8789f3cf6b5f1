// Splits the per-vertex work of a large draw over the calling thread and a few helper
// threads, started on first need and kept for the process: the vertex work runs while
// OpenGL's rasterizer threads wait for it. Internal.
#pragma once

#include <cstddef>

namespace gfx {

constexpr int kMaxVertexParts = 4;

// Calls work(context, begin, end, part) for consecutive parts of [0, count), each at least
// minPerPart long, at most kMaxVertexParts of them, part 0 on the calling thread, and
// returns the number of parts once every part is done. work must not throw. Nothing is
// allocated once the helpers run; without helpers (they could not start) there is one part.
int RunInParts(std::size_t count, std::size_t minPerPart, void (*work)(void*, std::size_t, std::size_t, int),
               void* context);

}  // namespace gfx
