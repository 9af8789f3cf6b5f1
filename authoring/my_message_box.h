// The message box of the authoring plug-in: a printf-style text, translated when a
// language is set, logged to the trace and shown: asked interactively while the windows
// are up outside a batch run, else answered where the boxes are watched (at once
// without a display).
#pragma once

#include <string>

#include "vxq/export.h"

// Box types used here; negative types are bus status codes shown as a plain OK box.
inline constexpr int kBoxOk = 0;
inline constexpr int kBoxOkCancel = 1;
inline constexpr int kBoxYesNoCancel = 3;
inline constexpr int kBoxYesNo = 4;

// Shows `format` formatted with the arguments (at most 1023 characters) under `caption`,
// with the error icon when the caption names an error, else with the warning icon when the
// type is a failure status. An empty text shows nothing. Returns the button pressed for a type of 1 or more, else
// the type itself, so `return MyMessageBox(BUS_E_READ, ...)` shows and fails in one step.
VXQ_EXPORT int MyMessageBox(int type, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The language translation of a text under a key prefix ("DIALOG." and the caption);
// returns "" when the language has no translation for it.
using DialogTranslator = std::string (*)(const std::string& prefix, const std::string& text);
// The translation of `text` under `prefix`; "" without a language or a translation.
VXQ_EXPORT std::string TranslateDialogText(const std::string& prefix, const std::string& text);
// Set by the language translation once a language is chosen; null turns translation off.
VXQ_EXPORT void SetDialogTranslator(DialogTranslator translator);

// Whether a translated format takes the same arguments as the original: the same
// conversions in the same order (flags, width and precision may differ; "%%" is no
// conversion). A translation that does not is never used as a format.
bool FormatConversionsMatch(const std::string& original, const std::string& translated);
