// Texts are kept as 8-bit bytes of a code page; the toolkit shows Unicode. These
// helpers convert through the current ANSI code page of the process locale.
#pragma once

#include <string>

#include <wx/string.h>

#include "vxq/export.h"

VXQ_EXPORT wxString WxFromAnsi(const std::string& text);
VXQ_EXPORT std::string AnsiFromWx(const wxString& text);

// The ANSI code page texts are read in (1252 unless a locale chose another).
VXQ_EXPORT int GetACP();
// Chooses the code page (one of the Windows ANSI code pages 874, 1250..1258).
VXQ_EXPORT bool SetACP(int codePage);
