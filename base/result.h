// Result of a step of the render host: a status code with a readable cause text, the
// process-wide last failure, and the error box that shows a failed step with its cause.
#pragma once

#include <cstdint>
#include <string>

class CResult {
 public:
  explicit CResult(std::int32_t code = 0);
  virtual ~CResult() = default;

  // Writes the message of a known code into `out` and returns 1; 0 for any other code.
  virtual int GetErrorText(std::string& out, std::int32_t code);
  // "CAUSE: <message>\n" for a known non-zero code (returns 1), else empties out (0).
  int Describe(std::string& out);

  std::int32_t code;
  std::string text;
};

extern CResult g_lastError;

// Shows the failed step's line with the cause kept in g_lastError, then clears it.
void ShowErrorBox(const std::string& stepLine);
