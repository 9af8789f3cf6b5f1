/*
 * Escapes text byte by byte for three places in a web page: markup, script strings and URL
 * segments. The three results are not interchangeable, and escaping a text twice would escape the
 * escapes.
 */
#include "authoring/page_escape.h"

#include <cstdio>

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  char code[8];
  std::snprintf(code, sizeof code, "%s%0*X", prefix, digits, value);
  out += code;
}

}  // namespace

std::string HtmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string ScriptString(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up neither compare as negative nor print as more than two
    // hex digits.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // U+2028 and U+2029 end a line inside a script string too.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      AppendHex(out, "\\u", static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029, 4);
      // The loop's own step skips the first of the three UTF-8 bytes.
      i += 2;
    } else if (c < 0x20 || c == 0x7F || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      AppendHex(out, "\\x", c, 2);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string UrlSegment(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      // A multi-byte character becomes one code per byte: C3 A9 gives %C3%A9.
      AppendHex(out, "%", c, 2);
    }
  }
  return out;
}
