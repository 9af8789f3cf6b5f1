/*
 * Keeps one pointer that is never null, so callers need no check.
 */
#include "translation/lang_system.h"

namespace {

ILangWindows g_none;
ILangWindows* g_system = &g_none;

}  // namespace

void SetLangWindows(ILangWindows* system) { g_system = system ? system : &g_none; }

ILangWindows& LangWindows() { return *g_system; }
