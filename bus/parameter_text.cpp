// Parsing of parameter texts: hand-written bus messages such as
// "DATA.NODE.Door.HIDE = 1; DATA.MATERIAL.Wood.ROTATE = 90.0".
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "bus/item_list.h"
#include "platform/le_bytes.h"

namespace {

// Names and strings are taken up to this many characters.
constexpr std::size_t kMaxText = 1022;
// A bus string carries a u8 length: longer texts are cut rather than wrapped.
constexpr std::size_t kMaxBusString = 255;

bool IsBlank(char c) { return c == ' '; }

// Characters that end a name or a string.
bool EndsText(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u > 127 || c == '"' || c == ',' || c == '=' || c == ';';
}

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// Frames the text with ':' on both sides (an absolute first item, a final item that
// leaves every context), turns TAB and CR into blanks and LF into ';', and drops
// comments with their markers. A line comment ends at its LF, which then separates
// items like any other. "//" right after a ':' is kept (so "file://x" stays whole).
std::string FilterText(const char* text) {
  const std::string framed = std::string(":") + text + ":";
  const std::size_t n = framed.size();
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char c = framed[i];
    const char next = i + 1 < n ? framed[i + 1] : '\0';
    const bool afterColon = i > 0 && framed[i - 1] == ':';
    std::size_t blockBody = 0;  // where a block comment's text starts, 0 for none
    if (c == '/' && next == '*') {
      blockBody = i + 2;
    } else if (c == '/' && next == '/' && !afterColon) {
      if (i + 2 < n && framed[i + 2] == '*') {
        blockBody = i + 3;
      } else {
        const std::size_t lf = framed.find('\n', i + 2);
        if (lf == std::string::npos) break;
        i = lf - 1;  // the LF itself is handled by the next step
        continue;
      }
    }
    if (blockBody != 0) {
      const std::size_t close = framed.find("*/", blockBody);
      if (close == std::string::npos) break;
      i = close + 1;
      continue;
    }
    if (c == '\t' || c == '\r') {
      out += ' ';
    } else if (c == '\n') {
      out += ';';
    } else {
      out += c;
    }
  }
  return out;
}

// Takes a name or string text: up to kMaxText characters before the next character that
// ends it, a closing '"' skipped, trailing blanks and '"' cut.
std::string TakeText(const char*& p) {
  const char* start = p;
  while (static_cast<std::size_t>(p - start) < kMaxText && !EndsText(*p)) ++p;
  std::size_t length = p - start;
  if (*p == '"') ++p;
  while (length > 0 && (IsBlank(start[length - 1]) || start[length - 1] == '"')) --length;
  return std::string(start, length);
}

// Skips blanks, '=' and at most one ','.
void SkipValueSeparators(const char*& p) {
  bool comma = false;
  for (;; ++p) {
    if (IsBlank(*p) || *p == '=') continue;
    if (*p == ',' && !comma) {
      comma = true;
      continue;
    }
    return;
  }
}

// A decimal number as C's strtod reads it, independent of the locale; `end` is left at
// the first character not converted (at `p` when nothing was).
double ConvertDecimal(const char* p, const char*& end) {
  const char* digits = p;
  if (*digits == '+' && digits[1] != '-' && digits[1] != '+') ++digits;
  double value = 0.0;
  const char* last = digits + std::strlen(digits);
  const auto [ptr, ec] = std::from_chars(digits, last, value, std::chars_format::general);
  if (ec == std::errc::invalid_argument) {
    end = p;
    return 0.0;
  }
  end = ptr;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the double range: a negative exponent underflows to 0, any other overflows.
    const std::string_view number(digits, ptr - digits);
    const std::size_t e = number.find_first_of("eE");
    const bool underflow = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    const double magnitude = underflow ? 0.0 : std::numeric_limits<double>::infinity();
    return *digits == '-' ? -magnitude : magnitude;
  }
  return value;
}

std::uint32_t ConvertHex(const char*& p) {
  std::uint32_t value = 0;
  for (;; ++p) {
    const char c = *p;
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return value;
    }
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
}

// Truncation toward zero as the processor does it: a value outside the 32-bit range (or
// not a number) becomes 0x80000000.
std::uint32_t TruncateToInt(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0x80000000u;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

float NarrowToFloat(double value) {
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Where the encoded values of an item go: counted in the sizing pass, stored in the
// writing pass.
class ValueSink {
 public:
  explicit ValueSink(std::uint8_t* out) : out_(out) {}
  void put(const void* bytes, std::size_t n) {
    if (out_) std::memcpy(out_ + size_, bytes, n);
    size_ += n;
  }
  void putWord(std::uint32_t word) {
    std::uint8_t bytes[4];
    le::Put32(bytes, word);
    put(bytes, sizeof bytes);
  }
  void putFloat(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putWord(bits);
  }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* out_;
  std::size_t size_ = 0;
};

void ParseNumber(const char*& p, ValueSink& sink) {
  const char* scan = p;
  while (*scan && !IsBlank(*scan) && *scan != '.' && *scan != ',' && *scan != '=' && *scan != ';') ++scan;
  const bool isFloat = *scan == '.';
  if (p[0] == '0' && p[1] == 'x') {
    p += 2;
    const std::uint32_t value = ConvertHex(p);
    if (isFloat) {
      sink.putFloat(static_cast<float>(value));
    } else {
      sink.putWord(value);
    }
  } else {
    const char* end;
    const double value = ConvertDecimal(p, end);
    p = end;
    if (isFloat) {
      sink.putFloat(NarrowToFloat(value));
    } else {
      sink.putWord(TruncateToInt(value));
    }
  }
  while ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') ++p;
}

// Returns false when the value took no character at all: a character that can neither
// start nor continue a value (a control character or one above 127) ends the values.
bool ParseString(const char*& p, ValueSink& sink) {
  const char* start = p;
  while (IsBlank(*p) || *p == '"' || *p == ',' || *p == ';' || *p == '=') ++p;
  std::string text = TakeText(p);
  if (p == start) return false;
  if (text.size() > kMaxBusString) text.resize(kMaxBusString);
  const auto length = static_cast<std::uint8_t>(text.size());
  sink.put(&length, 1);
  sink.put(text.data(), text.size());
  return true;
}

// The values of one item, from `p` to the ';' or NUL that ends them.
void ParseValues(const char*& p, ValueSink& sink) {
  for (;;) {
    SkipValueSeparators(p);
    if (*p == '\0' || *p == ';') return;
    if (StartsNumber(*p)) {
      ParseNumber(p, sink);
    } else if (!ParseString(p, sink)) {
      return;
    }
  }
}

}  // namespace

ItemList::ItemList(const char* text) {
  if (!text) return;
  const std::string filtered = FilterText(text);
  const char* p = filtered.c_str();
  for (;;) {
    while (IsBlank(*p) || *p == '"' || *p == ',' || *p == '=' || *p == ';') ++p;
    std::string name = TakeText(p);
    if (name.empty()) return;
    SkipValueSeparators(p);

    MessageItem item(std::move(name));
    const char* values = p;
    ValueSink sizing(nullptr);
    ParseValues(p, sizing);
    if (sizing.size() > 0) {
      item.data.resize(sizing.size());
      ValueSink writing(item.data.data());
      ParseValues(values, writing);
    }
    append(std::move(item));
  }
}
