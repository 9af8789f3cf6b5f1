/*
 * Follows one sender's bus path from message to message: each name is parsed on a trial copy,
 * which is stored only once the message is admitted, so a refused one leaves the context as it
 * was.
 */
#include "settings/scene_message_context.h"

#include <cstring>
#include <string>

#include "bus/item_list.h"
#include "settings/settings_messages.h"

namespace {

// `to` must have room for `from.depth` components.
void CopyPath(const MessagePath& from, MessagePath& to) {
  for (int i = 0; i < from.depth; ++i) {
    std::memcpy(to.components[i], from.components[i], MessagePath::kComponentBytes);
    to.lengths[i] = from.lengths[i];
  }
  to.depth = from.depth;
  to.base = from.base;
}

}  // namespace

bool SceneMessageContext::Accept(const MessageItem& item) {
  if (item.name.size() > kMaxPathLength) return false;
  MessagePath trial(kContextCapacity);
  CopyPath(committed_, trial);
  std::string name = item.name;
  trial.parse(name.data());
  // A path that pushes nothing reaches no stream.
  if (trial.resolve(0, MessagePath::kRelative) >= 0 &&
      !IsSceneMessageAllowed(trial.get(0, MessagePath::kJoinedTail)))
    return false;
  if (!item.data.empty()) trial.pop(trial.depth - trial.base);
  CopyPath(trial, committed_);
  return true;
}
