// Splits tree text into tokens: separators, punctuation, integers, reals and words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class XNodeTokenizer {
 public:
  enum class Token { End, Separator, Punctuation, Integer, Real, Word, Colon };

  explicit XNodeTokenizer(std::string_view text);

  // Reads the next token. In value position numbers are recognised; in name position
  // they are words, a quoted word holding '.' keeps its quotes and a ':' after the
  // second character ends a word.
  Token next(bool valuePosition);
  // The last token as a value: a word's text, an integer as "%d", a real as "%g",
  // empty for every other token.
  std::string valueText() const;

  const std::string& text() const { return text_; }
  // The character of the last punctuation or separator token (';'), ':' after a word
  // that a ':' ended, else 0.
  char punctuation() const { return punctuation_; }

  // Skips blanks and at most one comment at the read position.
  void skipBlanksAndComment();
  // The character at the read position.
  char current() const { return at(position_); }
  // The first end, separator, punctuation or '/' character from the read position.
  char nextStopCharacter() const;

  // The quote characters that open a quoted word or a quoted path segment.
  static bool isQuote(char c) { return c == '"' || c == '\''; }
  // True when, after blanks from position i, the text ends or a separator, punctuation
  // or '/' follows: what a number needs after it, and a quote before i to close a
  // quoted word.
  static bool endsToken(std::string_view text, std::size_t i);

 private:
  char at(std::size_t i) const { return i < input_.size() ? input_[i] : '\0'; }
  void skipBlanks();
  bool skipComment();
  static bool isStopCharacter(char c);
  Token readPunctuation();
  Token readNumber(char previous, bool valuePosition);
  Token readWord(char previous, bool valuePosition);
  void readQuotedWord(bool valuePosition);
  void readPlainWord(bool valuePosition);

  std::string input_;
  std::size_t position_ = 0;
  // Per quote character: from this position on no quote of that kind closes a quoted
  // word, so an unterminated quote is not searched for again on every line.
  std::size_t unclosedFrom_[2] = {std::string::npos, std::string::npos};
  Token type_ = Token::End;
  std::string text_;
  char punctuation_ = 0;
  std::int32_t integer_ = 0;
  float real_ = 0.0f;
};
