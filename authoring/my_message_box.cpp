#include "authoring/my_message_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/trace.h"
#include "authoring/plugin_state.h"
#include "authoring/window_part.h"
#include "platform/ascii_case.h"
#include "platform/message_box.h"

namespace {

DialogTranslator g_translator = nullptr;

// The conversions of a printf format: each the length modifiers and the conversion letter.
std::string Conversions(const std::string& format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    // Flags, width and precision ('*' takes an argument, so it counts).
    while (i < format.size() && std::strchr("-+ #0123456789.", format[i])) ++i;
    if (i < format.size() && format[i] == '*') return "*";  // never accepted from a translation
    std::size_t start = i;
    while (i < format.size() && std::strchr("hlLqjzt", format[i])) ++i;
    if (i >= format.size()) return "!";
    out.append(format, start, i - start + 1);
    out += ',';
  }
  return out;
}

}  // namespace

void SetDialogTranslator(DialogTranslator translator) { g_translator = translator; }

std::string TranslateDialogText(const std::string& prefix, const std::string& text) {
  return g_translator ? g_translator(prefix, text) : std::string();
}

bool FormatConversionsMatch(const std::string& original, const std::string& translated) {
  const std::string expected = Conversions(original);
  return expected != "*" && expected != "!" && expected == Conversions(translated);
}

int MyMessageBox(int type, const char* caption, const char* format, ...) {
  std::string pattern = format;
  if (g_translator) {
    const std::string translated = g_translator(std::string("DIALOG.") + caption, pattern);
    if (!translated.empty() && FormatConversionsMatch(pattern, translated)) pattern = translated;
  }
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, pattern.c_str(), args);
  va_end(args);
  if (text[0] == '\0') return type >= 1 ? 0 : type;

  TraceMessage("%s\n", text);
  unsigned flags = type >= 1 ? static_cast<unsigned>(type) : MB_OK;
  std::string lower = caption;
  for (char& c : lower) c = AsciiLower(c);
  if (lower.find("error") != std::string::npos) {
    flags |= MB_ICONERROR;
  } else if (type < 0) {
    // A box that comes with a failure status reports a failure, whatever its caption.
    flags |= MB_ICONWARNING;
  }
  // Outside a batch run the window part, once loaded, asks the user while the windows are
  // up; otherwise (and before any window was needed) the box goes where the boxes are
  // watched.
  AuthoringWindows* windows = g_vorlex.batch ? nullptr : LoadedWindows();
  const int answer =
      windows ? windows->ShowMessageBox(text, caption, flags) : ShowMessageBox(nullptr, text, caption, flags);
  return type >= 1 ? answer : type;
}
