// XNode's file operations: load parses a whole file, save writes the dump.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/replacing_file.h"
#include "xnode/ixnode.h"
#include "xnode/xnode.h"
#include "xnode/xnode_dump.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool XNode::load(const char* file) {
  if (!file) return false;
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file, "rb"));
  if (!in) return false;
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, got);
  if (std::ferror(in.get())) return false;
  parse(text.c_str());
  return true;
}

bool XNode::save(const char* file) const {
  if (!file) return false;
  ReplacingFile out(file);
  if (!out.Open()) return false;
  // Written as it is made: a big tree's text never exists whole in memory. A failed
  // write leaves the stream's error set, and Commit then refuses.
  writeTree(*node_, [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out.Stream()); });
  return out.Commit();
}
