// Reads tree text into a node: statements "name = value", scopes "name { ... }",
// comments and quoted words, merged into what the node already holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xnode/xnode_tokenizer.h"

class IXNode;

class XNodeParser {
 public:
  XNodeParser(IXNode* target, std::string_view text);

  // Parses the whole text. Never fails: unexpected tokens are skipped, an unmatched '}'
  // is ignored and scopes still open at the end are left.
  void parse();

 private:
  using Token = XNodeTokenizer::Token;

  // A leading text that is not a statement is the target's own value.
  void readTargetValue();
  // Reads a token; '{' and '}' open and close scopes wherever they appear.
  Token read(bool valuePosition);
  bool isPunctuation(Token token, char c) const {
    return token == Token::Punctuation && tokens_.punctuation() == c;
  }

  XNodeTokenizer tokens_;
  IXNode* target_;
  IXNode* current_;
  std::string name_;
  std::vector<IXNode*> scopes_;
};
