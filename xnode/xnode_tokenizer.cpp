/*
 * Cuts tree text into tokens on demand, each call of next() yielding one and moving position_ past
 * it. next() skips blanks and comments, looks at the class of the first character and hands over
 * to a reader for punctuation, numbers or words; the number reader goes back to its start and
 * calls the word reader when the text is no clean number. The caller chooses value or name
 * position for each token, so the same digits can give a number or a word. punctuation_ carries
 * over from one call to the next and decides how line feeds, ':' and words after ')' are read.
 */
#include "xnode/xnode_tokenizer.h"

#include <cmath>
#include <cstdio>

namespace {

enum class CharClass { End, Blank, Separator, Punctuation, Sign, Digit, Other };

CharClass classOf(char character) {
  // Without the cast, bytes from 128 up would be negative where char is signed and would pass the
  // c < 32 test as punctuation.
  const unsigned char c = static_cast<unsigned char>(character);
  switch (c) {
    case 0: return CharClass::End;
    case ' ': case '\t': case '\r': return CharClass::Blank;
    case ';': case '\n': return CharClass::Separator;
    case '=': case ',': case '{': case '}': case '(': case ')': case '[': case ']':
      return CharClass::Punctuation;
    case '+': case '-': return CharClass::Sign;
    default: break;
  }
  if (c >= '0' && c <= '9') return CharClass::Digit;
  if (c < 32) return CharClass::Punctuation;  // tab, LF and CR are handled above
  return CharClass::Other;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this only give infinity or zero; the cap keeps the sum from overflowing.
constexpr int kExponentCap = 1000;
// Six digits keep the fraction at 999999 or less, far inside 32 bits; further digits are consumed
// but do not count.
constexpr int kFractionDigits = 6;

// "\\" becomes one backslash and "\n" a line feed; every other backslash stays.
std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == 'n')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      // Stepping over the pair's second character makes backslash, backslash, n give a backslash
      // and an n, not a line feed.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// The text ends at its first NUL byte, as a C string would.
XNodeTokenizer::XNodeTokenizer(std::string_view text) : input_(text.substr(0, text.find('\0'))) {}

void XNodeTokenizer::skipBlanks() {
  while (classOf(at(position_)) == CharClass::Blank) ++position_;
}

bool XNodeTokenizer::skipComment() {
  if (at(position_) != '/') return false;
  const std::string_view rest = std::string_view(input_).substr(position_);
  std::size_t end = std::string_view::npos;
  if (rest.starts_with("//")) {
    const std::size_t lineEnd = rest.find('\n');
    const std::size_t blockEnd = rest.find("*/", 2);
    // npos is the largest value, so min picks whichever end exists and comes first. The line feed
    // itself is left to be read as a separator.
    end = std::min(lineEnd, blockEnd == std::string_view::npos ? blockEnd : blockEnd + 2);
  } else if (rest.starts_with("/*")) {
    std::size_t close = rest.starts_with("/**") ? rest.find("**/", 3) : std::string_view::npos;
    if (close != std::string_view::npos) {
      end = close + 3;
    } else {
      close = rest.find("*/", 2);
      if (close != std::string_view::npos) end = close + 2;
    }
  } else {
    return false;
  }
  position_ = end == std::string_view::npos ? input_.size() : position_ + end;
  return true;
}

void XNodeTokenizer::skipBlanksAndComment() {
  skipBlanks();
  if (skipComment()) skipBlanks();
}

bool XNodeTokenizer::isStopCharacter(char c) {
  const CharClass k = classOf(c);
  return k == CharClass::End || k == CharClass::Separator || k == CharClass::Punctuation || c == '/';
}

// Looks ahead without moving position_. The loop ends because at() gives NUL past the end of the
// text.
char XNodeTokenizer::nextStopCharacter() const {
  std::size_t i = position_;
  while (!isStopCharacter(at(i))) ++i;
  return at(i);
}

bool XNodeTokenizer::endsToken(std::string_view text, std::size_t i) {
  while (i < text.size() && classOf(text[i]) == CharClass::Blank) ++i;
  return i >= text.size() || isStopCharacter(text[i]);
}

XNodeTokenizer::Token XNodeTokenizer::next(bool valuePosition) {
  char previous = punctuation_;
  punctuation_ = 0;
  text_.clear();
  for (;;) {
    skipBlanks();
    if (skipComment()) {
      // Forgetting the previous token here means that the special rules for what follows
      // punctuation, a separator or a ':' do not reach across a comment.
      previous = 0;
      continue;
    }
    const char c = at(position_);
    switch (classOf(c)) {
      case CharClass::End:
        return type_ = Token::End;
      case CharClass::Separator:
        ++position_;
        // A line break right after punctuation or a separator continues the statement.
        if (c == '\n' && previous != 0) continue;
        skipBlanks();
        // A separator directly before punctuation is dropped, so a name with '{' on the next line
        // reads like "name {".
        if (classOf(at(position_)) == CharClass::Punctuation) return readPunctuation();
        // The ';' left here becomes the next call's previous, so the line feeds of following empty
        // lines are skipped and give no further separators.
        punctuation_ = ';';
        text_ = ";";
        return type_ = Token::Separator;
      case CharClass::Punctuation:
        return readPunctuation();
      case CharClass::Sign:
        if (valuePosition && isDigit(at(position_ + 1))) return readNumber(previous, valuePosition);
        break;
      case CharClass::Digit:
        if (valuePosition) return readNumber(previous, valuePosition);
        break;
      default:
        break;
    }
    return readWord(previous, valuePosition);
  }
}

XNodeTokenizer::Token XNodeTokenizer::readPunctuation() {
  const char c = at(position_++);
  punctuation_ = c;
  text_.assign(1, c);
  for (;;) {
    skipBlanks();
    // A run of '=' counts as one, even with blanks between; other punctuation comes one character
    // per token.
    if (c != '=' || at(position_) != '=') break;
    ++position_;
  }
  return type_ = Token::Punctuation;
}

XNodeTokenizer::Token XNodeTokenizer::readNumber(char previous, bool valuePosition) {
  const std::size_t start = position_;
  const bool negative = at(position_) == '-';
  if (classOf(at(position_)) == CharClass::Sign) ++position_;

  std::uint32_t whole = 0;  // wraps like a 32-bit integer would
  double magnitude = 0.0;
  while (isDigit(at(position_))) {
    const int digit = at(position_++) - '0';
    // Whether the number is whole or real is not known yet, so both forms are built up side by
    // side.
    whole = whole * 10u + static_cast<std::uint32_t>(digit);
    magnitude = magnitude * 10.0 + digit;
  }

  bool isReal = false;
  if (at(position_) == '.') {
    isReal = true;
    ++position_;
    std::uint32_t fraction = 0;
    double scale = 1.0;
    for (int used = 0; isDigit(at(position_)); ++position_) {
      if (used++ < kFractionDigits) {
        fraction = fraction * 10u + static_cast<std::uint32_t>(at(position_) - '0');
        scale *= 10.0;
      }
    }
    // For "-1.25" the fraction is 25 and the scale 100, giving 1.25; the sign is applied at the
    // end.
    magnitude += fraction / scale;
    if (at(position_) == '.') {  // a second '.': a word such as 1.2.3
      position_ = start;
      return readWord(previous, valuePosition);
    }
  }
  // Without digits after the 'e' position_ stays on it, the check below fails and "2e" becomes a
  // word, while "2e3" is the real 2000.
  if (at(position_) == 'e') {
    std::size_t i = position_ + 1;
    const bool negativeExponent = at(i) == '-';
    if (classOf(at(i)) == CharClass::Sign) ++i;
    if (isDigit(at(i))) {
      int exponent = 0;
      for (; isDigit(at(i)); ++i) exponent = std::min(exponent * 10 + (at(i) - '0'), kExponentCap);
      magnitude *= std::pow(10.0, negativeExponent ? -exponent : exponent);
      isReal = true;
      position_ = i;
    }
  }

  skipBlanks();
  // "12 }" is a number, but "12 apples" goes back to the start and is read as one word.
  if (!endsToken(input_, position_)) {
    position_ = start;
    return readWord(previous, valuePosition);
  }
  if (isReal) {
    real_ = static_cast<float>(negative ? -magnitude : magnitude);
    return type_ = Token::Real;
  }
  // Negating while unsigned avoids signed overflow: -2147483648 comes out exactly.
  integer_ = static_cast<std::int32_t>(negative ? 0u - whole : whole);
  return type_ = Token::Integer;
}

XNodeTokenizer::Token XNodeTokenizer::readWord(char previous, bool valuePosition) {
  // position_ is not moved: this call returns a made-up separator and the next one, with ';' as
  // previous, reads the word itself.
  if (previous == ')') {  // a word after ')' starts a new statement
    punctuation_ = ';';
    text_ = ";";
    return type_ = Token::Separator;
  }
  // Completes a name that readPlainWord ended at ':'. Without that previous token a leading ':'
  // stays part of the word.
  if (previous == ':' && at(position_) == ':') {
    ++position_;
    text_ = ":";
    return type_ = Token::Colon;
  }
  if (isQuote(at(position_))) {
    readQuotedWord(valuePosition);
  } else {
    readPlainWord(valuePosition);
  }
  // Escapes are resolved only after the word's end is found, so an escaped line feed cannot end
  // it.
  text_ = unescape(text_);
  return type_ = Token::Word;
}

void XNodeTokenizer::readQuotedWord(bool valuePosition) {
  const char quote = at(position_);
  const std::size_t open = position_;
  std::size_t& unclosedFrom = unclosedFrom_[quote == '"' ? 0 : 1];
  std::size_t close = std::string::npos;
  if (open + 1 < unclosedFrom) {
    for (std::size_t i = input_.find(quote, open + 1); i != std::string::npos;
         i = input_.find(quote, i + 1)) {
      // Quotes inside the word need no escape: in "say "hi" now" only the last one has the end of
      // a token after it. The search also crosses line feeds, so a quoted word may span lines.
      if (endsToken(input_, i + 1)) {
        close = i;
        break;
      }
    }
    // A search from any later position covers only text already ruled out, so it can be skipped.
    if (close == std::string::npos) unclosedFrom = open + 1;
  }
  std::size_t innerEnd;
  std::size_t rawEnd;
  if (close != std::string::npos) {
    innerEnd = close;
    rawEnd = close + 1;
    position_ = close + 1;
  } else {  // unterminated: the word ends with its line, the line feed consumed
    const std::size_t lineEnd = input_.find('\n', open + 1);
    innerEnd = rawEnd = lineEnd == std::string::npos ? input_.size() : lineEnd;
    position_ = lineEnd == std::string::npos ? input_.size() : lineEnd + 1;
  }
  const std::string_view inner(input_.data() + open + 1, innerEnd - open - 1);
  if (!valuePosition && inner.find('.') != std::string_view::npos) {
    text_.assign(input_, open, rawEnd - open);  // keeps the quotes: one path segment
  } else {
    text_.assign(inner);
  }
}

void XNodeTokenizer::readPlainWord(bool valuePosition) {
  const std::size_t start = position_;
  for (;;) {
    const char c = at(position_);
    const CharClass k = classOf(c);
    if (k == CharClass::End || k == CharClass::Separator || k == CharClass::Punctuation) break;
    // A single '/' stays in the word, as in a/b; only the start of a comment ends it.
    if (c == '/' && (at(position_ + 1) == '/' || at(position_ + 1) == '*')) break;
    if (isQuote(c)) {  // a quoted stretch belongs to the word
      std::size_t i = position_ + 1;
      while (at(i) != '\0' && at(i) != c && at(i) != '\n') ++i;
      // An unclosed quote leaves position_ on the line feed or the end, where the loop then stops.
      position_ = at(i) == c ? i + 1 : i;
      continue;
    }
    // A ':' as first or second character stays in the name: "a:b" is one word, "ab:c" stops after
    // "ab".
    if (!valuePosition && c == ':' && position_ - start >= 2) {
      punctuation_ = ':';
      break;
    }
    ++position_;
  }
  // Blanks inside a word are kept, so those before the stop character have to be trimmed here.
  std::size_t end = position_;
  while (end > start && classOf(at(end - 1)) == CharClass::Blank) --end;
  text_.assign(input_, start, end - start);
}

std::string XNodeTokenizer::valueText() const {
  switch (type_) {
    case Token::Word:
      return text_;
    case Token::Integer:
      return std::to_string(integer_);
    case Token::Real: {
      char buffer[64];
      // This keeps six significant digits: 2.50 becomes "2.5" and 1234567.0 becomes "1.23457e+06".
      std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(real_));
      return buffer;
    }
    default:
      return {};
  }
}
