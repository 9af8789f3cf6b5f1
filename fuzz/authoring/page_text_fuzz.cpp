// Names and titles of any bytes placed into a page: no raw character that ends its
// context survives escaping, and a small reader of each context gets the text back
// unchanged. The page title of any path is found without a fault.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "authoring/page_escape.h"
#include "authoring/web_page.h"

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  std::abort();
}

// Reads character references back.
std::string ReadHtml(const std::string& text) {
  static const struct {
    const char* entity;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (std::strchr("<>\"'", text[i]) && text[i] != '\0') std::abort();
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool known = false;
    for (const auto& e : kEntities) {
      if (text.compare(i, std::strlen(e.entity), e.entity) == 0) {
        out += e.c;
        i += std::strlen(e.entity);
        known = true;
        break;
      }
    }
    if (!known) std::abort();
  }
  return out;
}

// Reads a script string's escapes back; a raw quote, backslash or line end would end it.
std::string ReadScript(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'' || c == '"' || c == '<' || c == '>' || c == '&' || c < 0x20 || c == 0x7F) std::abort();
    if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      std::abort();
    }
    if (c != '\\') {
      out += text[i++];
      continue;
    }
    if (i + 1 >= text.size()) std::abort();
    if (text[i + 1] == 'x' && i + 3 < text.size()) {
      out += static_cast<char>(Hex(text[i + 2]) * 16 + Hex(text[i + 3]));
      i += 4;
    } else if (text.compare(i, 6, "\\u2028") == 0 || text.compare(i, 6, "\\u2029") == 0) {
      out += text[i + 5] == '8' ? "\xE2\x80\xA8" : "\xE2\x80\xA9";
      i += 6;
    } else {
      std::abort();
    }
  }
  return out;
}

std::string ReadUrl(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
      i += 3;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~", c)) {
      out += c;
      ++i;
    } else {
      std::abort();
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (ReadHtml(HtmlText(text)) != text) std::abort();
  if (ReadScript(ScriptString(text)) != text) std::abort();
  if (ReadUrl(UrlSegment(text)) != text) std::abort();
  // A name goes into a script string as a URL first.
  if (ReadUrl(ReadScript(ScriptString(UrlSegment(text)))) != text) std::abort();
  const std::string title = PageTitle(text);
  if (title.size() > text.size()) std::abort();
  return 0;
}
