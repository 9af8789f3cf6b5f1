// The render plug-in's result: a status code with its cause text, and the plug-in's
// last-error result that IRender::GetLastErrorText shows.
#pragma once

#include "base/result.h"

// CResult that also knows the texts of the DirectDraw and Direct3D codes. Constructed from
// a code, the base constructor fills the text from the base table only; Caused and every
// later Describe use the full table.
class CD3DResult : public CResult {
 public:
  using CResult::CResult;

  // The code with "CAUSE: <text>\n" when the code is known and not 0, else an empty text.
  static CD3DResult Caused(std::int32_t code);

  // The code's text from the full table (returns 1), else leaves out unchanged (0).
  int GetErrorText(std::string& out, std::int32_t code) override;
};

// The outcome of the last render operation that set it: code 0 and an empty text at load.
extern CD3DResult g_renderLastError;
