/*
 * Maps upper-cased picture names to frame numbers, with currentFrame following each hit or store.
 */
#include "scene/bridge/frame_cache.h"

#include "platform/ascii_case.h"

// The result refers to the shared key_, so the next call overwrites it.
const std::string& FrameCache::KeyOf(std::string_view name) {
  key_.assign(name);
  for (char& c : key_) c = AsciiUpper(c);
  return key_;
}

bool FrameCache::Lookup(std::string_view name) {
  const auto found = frames_.find(KeyOf(name));
  if (found == frames_.end()) return false;
  currentFrame = found->second;
  return true;
}

std::int32_t FrameCache::Add(std::string_view name) {
  // Counted before inserting: with two names held, a new one gets frame 2.
  currentFrame = Count();
  frames_.insert_or_assign(KeyOf(name), currentFrame);
  return currentFrame;
}

void FrameCache::Assign(std::string_view name, std::int32_t frame) {
  currentFrame = frame;
  frames_.insert_or_assign(KeyOf(name), frame);
}

void FrameCache::Reset() {
  frames_.clear();
  currentFrame = 0;
}
