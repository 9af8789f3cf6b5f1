#include "Render/Direct3D/d3d_result.h"

#include "Render/Direct3D/dx_result_texts.h"

CD3DResult g_renderLastError;

CD3DResult CD3DResult::Caused(std::int32_t code) {
  CD3DResult result(code);
  result.Describe(result.text);
  return result;
}

int CD3DResult::GetErrorText(std::string& out, std::int32_t code) {
  if (const char* text = DirectXResultText(code)) {
    out = text;
    return 1;
  }
  // The plug-in's own codes keep the texts every result knows.
  return CResult::GetErrorText(out, code);
}
