#include "base/result.h"

#include "platform/app_identity.h"
#include "platform/message_box.h"

CResult g_lastError;

namespace {

struct CodeText {
  std::uint32_t code;
  const char* message;
};

constexpr CodeText kCodeTexts[] = {
    {0x88762711u, "Generic Error"},
    {0x88762712u, "Invalid Parameters passed into function"},
    {0x88762713u, "Programmer error, called function without proper initialization"},
    {0x88762714u, "Out of Memory"},
    {0x88762715u, "Object not found"},
    {0x88762716u, "Action not supported"},
    {0x88762717u, "Old version of DirectX"},
    // The failing code has written its own text already; this is only the cause line.
    {0x8876FFFFu, "Programmer's checking"},
};

}  // namespace

CResult::CResult(std::int32_t c) : code(c) { Describe(text); }

int CResult::GetErrorText(std::string& out, std::int32_t c) {
  for (const auto& entry : kCodeTexts) {
    if (entry.code == static_cast<std::uint32_t>(c)) {
      out = entry.message;
      return 1;
    }
  }
  return 0;
}

int CResult::Describe(std::string& out) {
  std::string message;
  if (code == 0 || !GetErrorText(message, code)) {
    out.clear();
    return 0;
  }
  out = "CAUSE: " + message + "\n";
  return 1;
}

void ShowErrorBox(const std::string& stepLine) {
  const std::string text = g_lastError.text.empty() ? stepLine : stepLine + "\n" + g_lastError.text;
  // No owner: the interactive box handler places an unowned box over the active window.
  ShowMessageBox(nullptr, text, ApplicationTitle() + " ERROR", MB_OK | MB_ICONEXCLAMATION);
  g_lastError.text.clear();
  g_lastError.code = 0;
}
