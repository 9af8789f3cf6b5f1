// Follows the path context the bus keeps for one sender while messages from outside
// input (a scene's settings file, a scene table's stored messages) are posted, and
// admits only the messages the scene rule (IsSceneMessageAllowed) lets a scene send.
#pragma once

#include "vxq/bus_path.h"

class MessageItem;

class SceneMessageContext {
 public:
  // Paths longer than this are cut by writePath; a scene's message must not rely on that.
  static constexpr std::size_t kMaxPathLength = 255;

  // Parses the item's name against the current context. Returns whether the bus may
  // take it from a scene; when it may, the context moves on as the bus's will.
  bool Accept(const MessageItem& item);

 private:
  // Every stream slot parses paths into a context of this many components.
  static constexpr int kContextCapacity = 16;

  MessagePath committed_{kContextCapacity};
};
