// The render plug-in's result: a status code with its cause text, and the plug-in's
// last-error result that IRender::GetLastErrorText shows.
#pragma once

#include "base/result.h"

// CResult with the plug-in's code texts. The texts of the DirectX codes join the table
// with the engine.
class CD3DResult : public CResult {
 public:
  using CResult::CResult;
};

// The outcome of the last render operation that set it: code 0 and an empty text at load.
extern CD3DResult g_renderLastError;
