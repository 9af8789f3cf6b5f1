// Splits the per-vertex work of a large draw over the calling thread and a few helper
// threads, started on first need and kept for the process: the vertex work runs while
// OpenGL's rasterizer threads wait for it. Internal.
#pragma once

#include <cstddef>

namespace gfx {

constexpr int kMaxVertexWorkers = 8;

// Calls work(context, begin, end, worker) for consecutive pieces of [0, count), each
// `piece` long but the last, on the calling thread (worker 0) and on helper threads
// (workers 1 to kMaxVertexWorkers - 1). Whoever is free takes the next piece, so a helper
// that a busy machine does not run soon costs no waiting; a worker may take several pieces.
// Returns once every piece is done, with the number of workers that may have taken
// pieces (their numbers are below it). work must not throw. Nothing is allocated once the
// helpers run; without helpers (they could not start) the caller does all the work.
int RunInPieces(std::size_t count, std::size_t piece, void (*work)(void*, std::size_t, std::size_t, int),
                void* context);

}  // namespace gfx
