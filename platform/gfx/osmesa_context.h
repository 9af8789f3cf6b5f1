// One OSMesa (software OpenGL) context that renders into a surface's memory: 16-bit 5:6:5
// or 32-bit B, G, R, A bytes (X8R8G8B8), rows top-down, pitch in pixels. Internal.
#pragma once

#include <cstdint>

namespace gfx {

class OsMesaContext {
 public:
  // bits: 16 or 32; depthBits: 0, 16 or 24. Valid() tells whether OSMesa gave a context.
  // A released context of the same format is taken again; its state is whatever its last
  // user left, so the user sets every state it relies on.
  OsMesaContext(int bits, int depthBits);
  ~OsMesaContext();
  OsMesaContext(const OsMesaContext&) = delete;
  OsMesaContext& operator=(const OsMesaContext&) = delete;

  bool Valid() const { return context_ != nullptr; }
  // Makes the context current on the buffer (cheap when it already is).
  bool Bind(void* pixels, int width, int height, int pitchPixels);
  // Waits until everything drawn so far is in the buffer.
  void Finish();
  void MarkPending() { pending_ = true; }

 private:
  void* context_ = nullptr;
  int bits_;
  int depthBits_;
  bool pending_ = false;
  void* boundPixels_ = nullptr;
  int boundWidth_ = 0;
  int boundHeight_ = 0;
  int boundPitch_ = 0;
};

}  // namespace gfx
