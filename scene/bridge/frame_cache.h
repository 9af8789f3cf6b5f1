// The pictures a material's texture holds as frames: picture file name to frame number,
// so that a picture asked for again is shown by switching frames instead of reloading it.
// Names compare without case; a lookup takes constant time however many names are held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class FrameCache {
 public:
  // When the name is held: currentFrame becomes its frame and the result is true.
  bool Lookup(std::string_view name);
  // currentFrame becomes the number of names held before the call, and the name gets that
  // frame (a name already held is given it instead). Returns currentFrame.
  std::int32_t Add(std::string_view name);
  // The name gets `frame` (a picture appended as that frame); currentFrame becomes it.
  void Assign(std::string_view name, std::int32_t frame);
  // Forgets every name; currentFrame 0.
  void Reset();
  std::int32_t Count() const { return static_cast<std::int32_t>(frames_.size()); }

  // 0 turns the cache off.
  std::int32_t caching = 1;
  // The frame last found or assigned: the one text is drawn into and a picture loaded into.
  std::int32_t currentFrame = 0;

 private:
  // `name` in upper case in key_, which keeps its room from call to call.
  const std::string& KeyOf(std::string_view name);

  std::unordered_map<std::string, std::int32_t> frames_;
  std::string key_;
};
