// Texts are kept as 8-bit bytes of a code page; the toolkit shows Unicode. These
// helpers convert through the current ANSI code page of the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>


wxString WxFromAnsi(const std::string& text);
std::string AnsiFromWx(const wxString& text);

// The ANSI code page texts are read in: the system locale's at first.
int GetACP();
// Chooses the code page (a Windows ANSI code page: 874, 932, 936, 949, 950, 1250..1258).
bool SetACP(int codePage);

// Locales with their Windows identifiers and ANSI code pages.
struct LocaleInfo {
  std::uint32_t lcid;
  int ansiCodePage;
};
const std::vector<LocaleInfo>& SupportedLocales();
// The ANSI code page of a locale identifier (its primary language decides), 0 if unknown.
int LocaleAnsiCodePage(std::uint32_t lcid);
// The language of the process locale (LC_ALL, LC_MESSAGES, LANG) as a Windows language
// identifier; US English for the C locale or an unknown language.
std::uint32_t GetSystemDefaultLangID();
