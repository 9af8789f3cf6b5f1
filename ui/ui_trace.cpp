/*
 * Writes a line to standard error and flushes it before the one registered hook gets the same
 * text, so a failing hook cannot lose it there.
 */
#include "ui/ui_trace.h"

#include <cstdio>

namespace {

UiTraceHook& Hook() {
  static UiTraceHook hook = nullptr;
  return hook;
}

}  // namespace

void SetUiTraceHook(UiTraceHook hook) {
  if (!Hook()) Hook() = hook;
}

void ClearUiTraceHook(UiTraceHook hook) {
  if (Hook() == hook) Hook() = nullptr;
}

void UiTrace(const std::string& line) {
  std::string text = line;
  if (text.empty() || text.back() != '\n') text += '\n';
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  if (UiTraceHook hook = Hook()) hook(text);
}
