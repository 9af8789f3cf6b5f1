// The running program's version block: its fixed version numbers and its named texts
// ("FileDescription", "ProductName", ...), compiled in from the build's data.
#pragma once

#include <string>

class CVersionInfo {
 public:
  // 1 when the block of `file` is loaded: an empty or null name means the running
  // program. Other files carry no block that can be read here (0).
  int Open(const char* file);
  // "major.minor.patch.build", or "" before a block is loaded.
  std::string GetVersion() const;
  // The named text of the block, or null when there is no such text ("" without a block).
  const char* GetString(const char* name) const;

 private:
  bool loaded_ = false;
};
