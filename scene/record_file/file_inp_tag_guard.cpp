#include "scene/record_file/file_inp_tag_guard.h"

#include <algorithm>

#include "settings/settings_messages.h"

namespace {

// Appends the dot-separated components of `text` to `components`.
void AppendComponents(std::vector<std::string>& components, const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t dot = std::min(text.find('.', start), text.size());
    components.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

void ReplayTagGuard::Reset(const std::string& client) {
  context_.clear();
  const std::size_t start = client.find_first_not_of(":.");
  if (start != std::string::npos) AppendComponents(context_, client.substr(start));
  if (context_.size() > kContextCapacity) context_.resize(kContextCapacity);
  clientDepth_ = static_cast<int>(context_.size());
  depth_ = 0;
  reason_ = "";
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
  std::vector<std::string> path(context_.begin(), context_.end() - leaves);
  if (ownStart < tag.size()) {
    const std::string own = tag.substr(ownStart);
    if (own.back() == '.' || own.find("..") != std::string::npos) {
      reason_ = "empty path component";
      return false;
    }
    pushes = 1 + static_cast<int>(std::count(own.begin(), own.end(), '.'));
    AppendComponents(path, own);
  }
  if (clientDepth_ + depth_ - leaves + pushes > kContextCapacity) {
    reason_ = "too many path components";
    return false;
  }
  std::string joined;
  for (const std::string& component : path) joined += (joined.empty() ? "" : ".") + component;
  if (pushes > 0 && IsSceneFileEdit(joined.c_str())) {
    reason_ = "a live edit that names a file, no scene record";
    return false;
  }
  depth_ -= leaves;
  if (entersContext) {
    depth_ += pushes;
    context_ = std::move(path);
  } else {
    context_.resize(context_.size() - static_cast<std::size_t>(leaves));
  }
  return true;
}
