/*
 * Parses INI-like text into lines grouped in blocks and edits those lines in place, so comments,
 * blank lines and text it cannot interpret come back out of Text() byte for byte. Block 0 holds
 * what precedes the first section header; a later block starts with its header line. An index from
 * lower-cased section name to block positions serves the lookups, and has to follow every change
 * to the block list. The editing methods answer whether the text changed, which Modify in the
 * profile store uses to decide on saving.
 */
#include "platform/profile_document.h"

#include <algorithm>
#include <unordered_set>

#include "platform/ascii_case.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// The backslash is escaped along with `special`, so Unescape gives back the exact text: key `a=b`
// is stored as `a\=b`.
std::string Escape(const std::string& text, std::string_view special) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Reads an escaped text up to the first unescaped `stop` (or the end). Returns the
// position of the stop character, or npos.
std::size_t Unescape(const std::string& line, std::size_t from, char stop, std::string& out) {
  for (std::size_t i = from; i < line.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as an ordinary character.
    if (line[i] == '\\' && i + 1 < line.size()) {
      out += line[++i];
    } else if (line[i] == stop) {
      return i;
    } else {
      out += line[i];
    }
  }
  return std::string::npos;
}

}  // namespace

ProfileDocument ProfileDocument::Parse(std::string_view text) {
  ProfileDocument doc;
  bool newline_seen = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find_first_of("\r\n", start);
    Line line;
    if (stop == std::string_view::npos) {
      line.text = text.substr(start);
      start = text.size();
    } else {
      // CR LF counts as one line ending; a lone CR or LF also ends a line.
      const std::size_t length = (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') ? 2 : 1;
      line.text = text.substr(start, stop - start);
      line.end = text.substr(stop, length);
      start = stop + length;
      // The first ending found becomes the one for added lines, so an edit follows the file's own
      // style.
      if (!newline_seen) doc.newline_ = line.end;
      newline_seen = true;
    }
    if (!line.text.empty() && line.text.front() == '[') {
      Block block;
      // Without a closing `]` the rest of the line is the name. Text after the bracket stays in
      // the line but not in the name.
      Unescape(line.text, 1, ']', block.name);
      block.lines.push_back(std::move(line));
      doc.blocks_.push_back(std::move(block));
      continue;
    }
    // Lines before the first header, blank lines and `;` comments never become entries.
    if (doc.blocks_.size() > 1 && !line.text.empty() && line.text.front() != ';') {
      line.equals = Unescape(line.text, 0, '=', line.key);
      line.entry = line.equals != std::string::npos;
      // Unescape has filled the key even though no `=` was found.
      if (!line.entry) line.key.clear();
    }
    doc.blocks_.back().lines.push_back(std::move(line));
  }
  doc.Reindex();
  return doc;
}

std::string ProfileDocument::Text() const {
  std::size_t size = 0;
  for (const Block& block : blocks_)
    for (const Line& line : block.lines) size += line.text.size() + line.end.size();
  std::string out;
  out.reserve(size);
  for (const Block& block : blocks_)
    for (const Line& line : block.lines) (out += line.text) += line.end;
  return out;
}

void ProfileDocument::Reindex() {
  index_.clear();
  // A section name may head several blocks; their positions are listed in file order.
  for (std::size_t i = 1; i < blocks_.size(); ++i) index_[Lower(blocks_[i].name)].push_back(i);
}

const std::vector<std::size_t>* ProfileDocument::BlocksOf(const std::string& section) const {
  const auto found = index_.find(Lower(section));
  return found == index_.end() ? nullptr : &found->second;
}

// With duplicate keys the first in file order wins. The value is the raw text after the separator,
// with no unescaping or trimming.
std::optional<std::string> ProfileDocument::Value(const std::string& section, const std::string& key) const {
  if (const auto* blocks = BlocksOf(section))
    for (std::size_t b : *blocks)
      for (const Line& line : blocks_[b].lines)
        if (line.entry && AsciiEqualNoCase(line.key, key)) return line.text.substr(line.equals + 1);
  return std::nullopt;
}

std::vector<std::string> ProfileDocument::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  std::unordered_set<std::string> seen;
  if (const auto* blocks = BlocksOf(section))
    for (std::size_t b : *blocks)
      for (const Line& line : blocks_[b].lines)
        if (line.entry && seen.insert(Lower(line.key)).second) keys.push_back(line.key);
  return keys;
}

ProfileDocument::Line ProfileDocument::PlainLine(std::string text) const {
  Line line;
  line.text = std::move(text);
  line.end = newline_;
  return line;
}

void ProfileDocument::EndLastLine(Block& block) {
  if (!block.lines.empty() && block.lines.back().end.empty()) block.lines.back().end = newline_;
}

bool ProfileDocument::Set(const std::string& section, const std::string& key, const std::string& value) {
  const auto* blocks = BlocksOf(section);
  if (blocks) {
    for (std::size_t b : *blocks)
      for (Line& line : blocks_[b].lines)
        if (line.entry && AsciiEqualNoCase(line.key, key)) {
          // Set changes the same first match that Value reads; an equal value reports no change.
          if (line.text.compare(line.equals + 1, std::string::npos, value) == 0) return false;
          line.text.replace(line.equals + 1, std::string::npos, value);
          return true;
        }
  }
  Line added;
  added.text = Escape(key, "=[];");
  // The separator's position is taken from the escaped key: `a=b` gives 4, so the value starts at
  // 5.
  added.equals = added.text.size();
  added.text += '=' + value;
  added.end = newline_;
  added.entry = true;
  added.key = key;
  if (blocks) {
    // After the section's last key, so blank lines and comments before the next header
    // stay where they are.
    Block& block = blocks_[blocks->back()];
    std::size_t after = 0;
    for (std::size_t i = 0; i < block.lines.size(); ++i)
      if (block.lines[i].entry) after = i;
    // A file may end without a line break; the new entry would otherwise run on from that line.
    if (block.lines[after].end.empty()) block.lines[after].end = newline_;
    block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, std::move(added));
    return true;
  }
  // A new section at the end, after one blank line.
  Block& last = blocks_.back();
  EndLastLine(last);
  const bool empty = blocks_.size() == 1 && last.lines.empty();
  if (!empty && !(last.lines.back().text.empty())) last.lines.push_back(PlainLine(""));
  Block block;
  block.name = section;
  block.lines.push_back(PlainLine('[' + Escape(section, "]") + ']'));
  block.lines.push_back(std::move(added));
  blocks_.push_back(std::move(block));
  index_[Lower(section)].push_back(blocks_.size() - 1);
  return true;
}

// Duplicates go too, since a remaining one would become the key's value.
bool ProfileDocument::EraseKey(const std::string& section, const std::string& key) {
  bool erased = false;
  if (const auto* blocks = BlocksOf(section))
    for (std::size_t b : *blocks) {
      auto& lines = blocks_[b].lines;
      const auto from = std::remove_if(lines.begin(), lines.end(),
                                       [&](const Line& line) { return line.entry && AsciiEqualNoCase(line.key, key); });
      erased = erased || from != lines.end();
      lines.erase(from, lines.end());
    }
  return erased;
}

bool ProfileDocument::EraseSection(const std::string& section) {
  const auto* blocks = BlocksOf(section);
  if (!blocks) return false;
  // Copied because Reindex clears the index that `blocks` points into.
  const std::unordered_set<std::size_t> gone(blocks->begin(), blocks->end());
  std::vector<Block> kept;
  kept.reserve(blocks_.size() - gone.size());
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (!gone.count(i)) kept.push_back(std::move(blocks_[i]));
  blocks_ = std::move(kept);
  // Removal shifts the positions of later blocks.
  Reindex();
  return true;
}
