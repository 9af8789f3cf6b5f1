#include "xnode/xnode_dump.h"

#include <algorithm>
#include <unordered_set>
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

// Levels deeper than this are indented as this level: readers skip leading blanks, so
// the text means the same, and a deep tree's text grows with its nodes, not their square.
constexpr int kMaxIndent = 64;

// The nodes of the subtree whose own subtree holds a value: only they write text. Found
// before writing, so the text can go out as it is made and never needs taking back.
std::unordered_set<const IXNode*> nodesWithText(const IXNode& root) {
  std::unordered_set<const IXNode*> written;
  struct Visit {
    const IXNode* node;
    bool childrenDone;
  };
  std::vector<Visit> stack{{&root, false}};
  while (!stack.empty()) {
    const Visit visit = stack.back();
    stack.pop_back();
    if (!visit.childrenDone) {
      stack.push_back({visit.node, true});
      for (const IXNode* child : visit.node->children()) stack.push_back({child, false});
      continue;
    }
    bool text = !visit.node->value().empty();
    for (const IXNode* child : visit.node->children()) text = text || written.count(child);
    if (text) written.insert(visit.node);
  }
  return written;
}

class TreeWriter {
 public:
  TreeWriter(const IXNode& root, const std::function<void(std::string_view)>& sink)
      : sink_(sink), written_(nodesWithText(root)) {
    enter(root, 0);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.nextChild < frame.node->children().size()) {
        const IXNode* child = frame.node->children()[frame.nextChild++];
        enter(*child, frame.level + 1);  // may grow the stack: frame is not used after
      } else {
        line_.assign(indent(frame.level), ' ').append("}").append(kLineEnd);
        sink_(line_);
        stack_.pop_back();
      }
    }
  }

 private:
  struct Frame {
    const IXNode* node;  // the last node of the line's chain
    int level;
    std::size_t nextChild;
  };

  static std::size_t indent(int level) { return static_cast<std::size_t>(std::min(level, kMaxIndent)); }

  bool hasText(const IXNode* node) const { return written_.count(node) != 0; }

  void enter(const IXNode& first, int level) {
    if (!hasText(&first)) return;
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
    bool body = false;
    for (const IXNode* child : node->children()) body = body || hasText(child);
    line_.assign(indent(level), ' ').append(header).append(" =");
    if (!body) {
      line_.append(" ").append(writtenValue(value, kLineEnd)).append(kLineEnd);
      sink_(line_);
      return;
    }
    if (!value.empty()) line_.append(" ").append(writtenValue(value, kScopeOpen));
    line_.append(kScopeOpen);
    sink_(line_);
    stack_.push_back(Frame{node, level, 0});
  }

  const std::function<void(std::string_view)>& sink_;
  const std::unordered_set<const IXNode*> written_;
  std::vector<Frame> stack_;
  std::string line_;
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

void writeTree(const IXNode& node, const std::function<void(std::string_view)>& sink) { TreeWriter(node, sink); }

std::string dumpTree(const IXNode& node) {
  std::string text;
  writeTree(node, [&](std::string_view piece) { text.append(piece); });
  return text;
}
