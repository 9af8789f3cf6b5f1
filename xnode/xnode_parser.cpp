#include "xnode/xnode_parser.h"

#include "xnode/ixnode.h"

XNodeParser::XNodeParser(IXNode* target, std::string_view text)
    : tokens_(text), target_(target), current_(target) {}

XNodeParser::Token XNodeParser::read(bool valuePosition) {
  const Token token = tokens_.next(valuePosition);
  if (isPunctuation(token, '{')) {
    scopes_.push_back(current_);
    current_ = current_->resolve(name_);
  } else if (isPunctuation(token, '}') && !scopes_.empty()) {
    current_ = scopes_.back();
    scopes_.pop_back();
  }
  return token;
}

void XNodeParser::readTargetValue() {
  tokens_.skipBlanksAndComment();
  if (tokens_.current() == '{') return;
  // A first statement such as "name = v" or "name { ... }" is no value of the target.
  const char stop = tokens_.nextStopCharacter();
  if (stop == '=' || stop == '(' || stop == '{') return;
  const Token token = read(true);
  target_->setValue(token == Token::Word ? tokens_.text() : std::string());
}

void XNodeParser::parse() {
  readTargetValue();
  for (Token token = read(false); token != Token::End; token = read(false)) {
    if (token != Token::Word) continue;
    name_ = tokens_.text();
    if (name_.starts_with(':')) {
      current_ = target_;
      name_.erase(0, 1);
    }
    const Token after = read(true);
    if (isPunctuation(after, '=')) {
      const Token value = read(true);
      // "name = {" opens the scope on name (read() did that); the '{' is no value, and
      // storing one would create a stray empty child name.name inside the scope.
      if (isPunctuation(value, '{')) continue;
      current_->resolve(name_)->setValue(tokens_.valueText());
    } else if (!isPunctuation(after, '{')) {
      current_ = current_->resolve(name_);
      name_.clear();
      if (after == Token::End) return;
    }
  }
}
