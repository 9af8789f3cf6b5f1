// The document's error boxes (caption: the application title + " ERROR").
#pragma once

#include <string>

#include "base/result.h"
#include "vxq/render.h"

// A failure whose text the document wrote itself: code 0x8876FFFF.
inline void ShowDocumentError(const std::string& text) {
  g_lastError = CResult(kRenderOwnError);
  ShowErrorBox(text);
}

// A failed step of the view: its result text, or `step` when the result has none.
inline void ShowDocumentError(const std::string& step, const CResult& result) {
  g_lastError = CResult();
  g_lastError.code = result.code;
  ShowErrorBox(result.text.empty() ? step : result.text);
}
