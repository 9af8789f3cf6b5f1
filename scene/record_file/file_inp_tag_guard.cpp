#include "scene/record_file/file_inp_tag_guard.h"

#include <algorithm>

void ReplayTagGuard::Reset(int clientDepth) {
  clientDepth_ = std::clamp(clientDepth, 0, kContextCapacity);
  depth_ = 0;
  reason_ = "";
}

int ReplayTagGuard::ComponentCount(const std::string& path) {
  const std::size_t start = path.find_first_not_of(":.");
  if (start == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), '.'));
}

bool ReplayTagGuard::Admit(const std::string& record, bool entersContext) {
  // The bus takes the tag as a C string: it ends at the first NUL.
  const std::string tag(record.c_str());
  const std::size_t ownStart = std::min(tag.find_first_not_of(":."), tag.size());
  if (tag.find(':') < ownStart) {
    reason_ = "absolute tag";
    return false;
  }
  const int leaves = static_cast<int>(ownStart);
  if (leaves > depth_) {
    reason_ = "tag leaves the load's context";
    return false;
  }
  // The bus splits the rest at each dot; an empty piece (two dots in a row, a trailing
  // dot) or a path past the context's capacity would leave components half pushed.
  int pushes = 0;
  if (ownStart < tag.size()) {
    const std::string own = tag.substr(ownStart);
    if (own.back() == '.' || own.find("..") != std::string::npos) {
      reason_ = "empty path component";
      return false;
    }
    pushes = 1 + static_cast<int>(std::count(own.begin(), own.end(), '.'));
  }
  if (clientDepth_ + depth_ - leaves + pushes > kContextCapacity) {
    reason_ = "too many path components";
    return false;
  }
  depth_ -= leaves;
  if (entersContext) depth_ += pushes;
  return true;
}
