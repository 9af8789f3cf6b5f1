// Texts of the language translation: language names, key texts of the translation tables
// and the transliteration of code-page letters to ASCII. No display needed.
#pragma once

#include <cstdint>
#include <string>

#include "vxq/export.h"
#include "vxq/lang_windows.h"

class XNode;

// The English name of a primary language (the low 10 bits of a language or locale
// identifier); "Unknown" for one without a name. Some names end in a blank.
VXQ_EXPORT std::string LanguageName(std::uint32_t id);
// Every byte from 0x80 up as one ASCII character (Latin letters without their marks,
// '-' for the rest); Polish keeps its own letters apart.
VXQ_EXPORT std::string Transliterate(const std::string& text, const std::string& language);
// `text` trimmed, in double quotes when it holds a '.' and is not quoted already: one
// segment of a key path.
VXQ_EXPORT std::string QuoteKey(const std::string& text);
// `text` trimmed, without the double quotes around it.
VXQ_EXPORT std::string UnquoteKey(const std::string& text);
// The key path `b` taken from the path `a` ('.' climbs, as in the tree).
VXQ_EXPORT std::string JoinKey(const std::string& a, const std::string& b);
// The name of the entry of the mirror LANG_SRC for a source text: the text in '<' and
// '>', with '<', '>', '%', '.', ':', quotes and control bytes written as %XX. So a name
// is one path segment and never holds another entry's name (a lookup by name takes the
// first child whose name it contains).
VXQ_EXPORT std::string MirrorKey(const std::string& source);
// The source text an entry's name stands for: decoded from a mirror name, else unquoted.
VXQ_EXPORT std::string MirrorSource(const std::string& name);
// The source text behind a shown text: the source text named by the first child of
// `node` (a node of the mirror) whose value is the trimmed `text`; the trimmed text when
// none is.
VXQ_EXPORT std::string SourceKey(XNode node, const std::string& text);
// The window's text without white space around it; empty without a window.
VXQ_EXPORT std::string WindowTextTrimmed(LangWindow window);
// `text` without white space (space, tab, CR, LF, VT, FF) around it.
std::string TrimmedText(const std::string& text);
