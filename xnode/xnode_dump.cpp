#include "xnode/xnode_dump.h"

#include <vector>

#include "xnode/ixnode.h"
#include "xnode/xnode_tokenizer.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kScopeOpen = " {\r\n";

bool startsWithQuote(std::string_view text) {
  return !text.empty() && XNodeTokenizer::isQuote(text.front());
}

// "\" and line feeds in the parser's escapes.
std::string escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  for (const char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// `quoted` ('"', text, '"') without each inner '"' that would close the quoted word
// early. Checked from the end, so that a removal is seen by the quotes before it.
std::string withoutEarlyCloses(std::string quoted) {
  for (std::size_t i = quoted.size() - 1; i-- > 1;) {
    if (quoted[i] == '"' && XNodeTokenizer::endsToken(quoted, i + 1)) quoted.erase(i, 1);
  }
  return quoted;
}

// True when "name = <written><lineEnd>" gives the value back and ends the statement
// as the dump goes on (a separator, or the '{' of a scope).
bool readsBackAs(std::string_view written, std::string_view lineEnd, std::string_view value) {
  using Token = XNodeTokenizer::Token;
  std::string text = " = ";
  text.append(written).append(lineEnd);
  XNodeTokenizer tokens(text);
  if (tokens.next(false) != Token::Punctuation || tokens.punctuation() != '=') return false;
  tokens.next(true);
  if (tokens.valueText() != value) return false;
  const Token after = tokens.next(false);
  const bool scope = lineEnd == kScopeOpen;
  const bool ends = scope ? after == Token::Punctuation && tokens.punctuation() == '{'
                          : after == Token::Separator;
  return ends && tokens.next(false) == Token::End;
}

// A single child with no value of its own is written on its parent's line as
// "parent.child", unless the joined name would not read back as that path: a name that
// needs added quotes must stand alone, and a line that starts with a quote must end
// with it.
bool continuesChain(const IXNode& node, const std::string& header) {
  if (!node.value().empty() || node.children().size() != 1) return false;
  if (header.empty()) return true;
  const std::string& child = node.children().front()->name();
  return !startsWithQuote(header) && writtenName(child) == child;
}

struct Frame {
  const IXNode* node;  // the last node of the line's chain
  int level;
  std::size_t start;       // where the node's text starts
  std::size_t valueStart;  // where its value (if any) starts
  std::size_t bodyStart;   // where its children's text starts
  std::size_t nextChild;
};

class TreeWriter {
 public:
  std::string write(const IXNode& root) {
    enter(root, 0);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.nextChild < frame.node->children().size()) {
        const IXNode* child = frame.node->children()[frame.nextChild++];
        enter(*child, frame.level + 1);  // may grow the stack: frame is not used after
      } else {
        finish(frame);
        stack_.pop_back();
      }
    }
    return std::move(out_);
  }

 private:
  void enter(const IXNode& first, int level) {
    std::string header;
    if (level == 0) {
      for (const std::string_view component : first.components()) {
        if (!header.empty()) header += '.';
        header += component;
      }
    } else {
      header = writtenName(first.name());
    }
    const IXNode* node = &first;
    while (continuesChain(*node, header)) {
      node = node->children().front();
      if (!header.empty()) header += '.';
      header += writtenName(node->name());
    }
    const std::string& value = node->value();
    if (node->children().empty()) {
      if (value.empty()) return;
      out_.append(level, ' ').append(header).append(" = ");
      out_.append(writtenValue(value, kLineEnd)).append(kLineEnd);
      return;
    }
    Frame frame{node, level, out_.size(), 0, 0, 0};
    out_.append(level, ' ').append(header).append(" =");
    frame.valueStart = out_.size();
    if (!value.empty()) out_.append(" ").append(writtenValue(value, kScopeOpen));
    out_.append(kScopeOpen);
    frame.bodyStart = out_.size();
    stack_.push_back(frame);
  }

  // Closes the scope, or takes it back when no child wrote anything.
  void finish(const Frame& frame) {
    if (out_.size() > frame.bodyStart) {
      out_.append(frame.level, ' ').append("}").append(kLineEnd);
      return;
    }
    const std::string& value = frame.node->value();
    if (value.empty()) {
      out_.resize(frame.start);
      return;
    }
    out_.resize(frame.valueStart);
    out_.append(" ").append(writtenValue(value, kLineEnd)).append(kLineEnd);
  }

  std::string out_;
  std::vector<Frame> stack_;
};

}  // namespace

std::string writtenName(std::string_view name) {
  if (name.find_first_of(":.") == std::string_view::npos) return std::string(name);
  const bool carriesQuotes =
      name.size() >= 2 && XNodeTokenizer::isQuote(name.front()) && name.back() == name.front();
  if (carriesQuotes && name.find('.') != std::string_view::npos) return std::string(name);
  std::string out = "\"";
  out.append(name).append("\"");
  return out;
}

std::string writtenValue(std::string_view value, std::string_view lineEnd) {
  if (readsBackAs(value, lineEnd, value)) return std::string(value);
  const std::string plain = escaped(value);
  if (readsBackAs(plain, lineEnd, value)) return plain;
  const std::string singleQuoted = "'" + plain + "'";
  if (readsBackAs(singleQuoted, lineEnd, value)) return singleQuoted;
  // The last resort: holding both kinds of quote, each followed by a character that
  // would end a quoted word, a value cannot be written exactly in this format. Such '"'
  // would close the quoted word early and leave the rest of the value to be read as
  // statements, scopes included, damaging the nodes that follow; they are dropped so the
  // value loses only them.
  return withoutEarlyCloses("\"" + plain + "\"");
}

std::string dumpTree(const IXNode& node) { return TreeWriter().write(node); }
