// The text of a profile store as lines, edited in place: a change rewrites or inserts
// only the lines of the keys it touches, so comments, blank lines, keys before the first
// section, unknown lines and the file's line ends stay exactly as they were.
//
// The file holds "[Section]" headers and "key=value" lines; ';' starts a comment line.
// Values are the bytes after the first unescaped '=' up to the line end (LF, CR LF or
// CR), kept exactly (no trimming, no escapes). In the file a backslash escapes the next
// character: a key writes '\\', '=', '[', ']' and ';' as "\\\\", "\\=", "\\[", "\\]" and
// "\\;", so a key such as "/home/a/[x]=y;z" reads back unchanged and can never look like a
// section header or a comment; a section name escapes '\\' and ']'. Sections and keys
// compare without case; when a name appears twice, the first one answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ProfileDocument {
 public:
  static ProfileDocument Parse(std::string_view text);
  std::string Text() const;

  // The value of a key, or nothing when the section or key is missing.
  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
  // The keys of a section in file order, each spelling once.
  std::vector<std::string> Keys(const std::string& section) const;
  // Each returns false when the document was already as asked (nothing to write).
  bool Set(const std::string& section, const std::string& key, const std::string& value);
  bool EraseKey(const std::string& section, const std::string& key);
  bool EraseSection(const std::string& section);

 private:
  struct Line {
    std::string text;  // without the line end
    std::string end;   // "\n", "\r\n", "\r", or "" for a last line without one
    bool entry = false;
    std::size_t equals = 0;  // position of the '=' ending the key, for entries
    std::string key;         // unescaped, for entries
  };
  // One "[name]" header with the lines up to the next header; the first block holds the
  // lines before any header and has no name.
  struct Block {
    std::string name;
    std::vector<Line> lines;
  };

  void Reindex();
  const std::vector<std::size_t>* BlocksOf(const std::string& section) const;
  void EndLastLine(Block& block);
  Line PlainLine(std::string text) const;  // a header, blank or comment line we add

  std::vector<Block> blocks_{Block{}};
  std::unordered_map<std::string, std::vector<std::size_t>> index_;  // lower-case name -> blocks
  std::string newline_ = "\n";  // the file's own line end, for lines we add
};
