// How the engine's steps word their outcome beyond the DirectX cause of a call
// (CD3DResult::Caused): a step's own line put in front of the cause, an error of the
// engine's own, and a warning that goes to the trace log instead of failing.
#pragma once

#include <cstdint>

#include "Render/Direct3D/d3d_result.h"
#include "vxq/render.h"  // the result codes

// Puts a step's line in front of the text (line + "\n" + old text, or the line alone);
// the code stays. Returns the result for chaining in a return statement.
CD3DResult& Chain(CD3DResult& result, const char* line);
// Code kRenderOwnError and the line alone.
CD3DResult Own(const char* line);
// Chains the line, writes the text to the trace log, then empties it with code 0.
void Warn(CD3DResult& result, const char* line);
// Writes a failure's text to the trace log and turns the result into a success.
void TraceAndClear(CD3DResult& result);

inline bool Failed(const CD3DResult& result) { return result.code != 0; }
