// Texts placed into a web page, each made safe for the one context it lands in, so no
// name or title can end its context or change what the page does.
#pragma once

#include <string>

// Text of an element or a quoted attribute value: & < > " ' as character references.
std::string HtmlText(const std::string& text);
// The inside of a quoted script string in a <script> element: quotes, backslash, '<',
// '&', control characters and line breaks (also U+2028 and U+2029) as \x / \u escapes.
std::string ScriptString(const std::string& text);
// A file name as one path segment of a relative URL: every byte but the unreserved
// letters, digits and "-._~" percent-encoded.
std::string UrlSegment(const std::string& name);
