/*
 * Words the outcome of an engine step in a CD3DResult; Warn puts its line in front and hands over
 * to TraceAndClear, leaving the caller a success.
 */
#include "Render/Direct3D/render_step.h"

#include "base/trace.h"

CD3DResult& Chain(CD3DResult& result, const char* line) {
  result.text = result.text.empty() ? std::string(line) : std::string(line) + "\n" + result.text;
  return result;
}

CD3DResult Own(const char* line) {
  CD3DResult result;
  result.code = kRenderOwnError;
  result.text = line;
  return result;
}

void TraceAndClear(CD3DResult& result) {
  TraceMessage("%s", result.text.c_str());
  result.text.clear();
  result.code = 0;
}

void Warn(CD3DResult& result, const char* line) {
  Chain(result, line);
  TraceAndClear(result);
}
