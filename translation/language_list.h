// The languages offered: the language file beside the program, loaded into LANGUAGE of
// the tree database, without the languages this system cannot show.
#pragma once

#include <string>

#include "vxq/export.h"

// The ANSI code page of the first system locale whose language name contains `name`; 0
// when none does.
VXQ_EXPORT int LanguageCodePage(const std::string& name);
// Whether a language of code page `codePage` can be shown on a system of `systemCodePage`:
// in its own code page, or transliterated when its letters are Latin.
VXQ_EXPORT bool LanguageShowable(int codePage, int systemCodePage);
// The language file: the program's path with ".lng".
VXQ_EXPORT std::string LanguageFilePath();
// Loads the language file into LANGUAGE again, keeps the languages that can be shown
// (always English) and returns the language to use: the stored choice, else the system's
// language, else "English". Empty when the file is missing or offers nothing showable.
VXQ_EXPORT std::string LoadLanguageList();
