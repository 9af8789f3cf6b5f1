// One OSMesa (software OpenGL) context that renders into a surface's memory: 16-bit 5:6:5
// or 32-bit B, G, R, A bytes (X8R8G8B8), rows top-down, pitch in pixels. Internal.
#pragma once

#include <cstdint>

namespace gfx {

class OsMesaContext {
 public:
  // bits: 16 or 32; depthBits: 0, 16 or 24. Valid() tells whether OSMesa loaded and gave a
  // context.
  // A released context of the same format is taken again; its state is whatever its last
  // user left, so the user sets every state it relies on.
  OsMesaContext(int bits, int depthBits);
  ~OsMesaContext();
  OsMesaContext(const OsMesaContext&) = delete;
  OsMesaContext& operator=(const OsMesaContext&) = delete;

  bool Valid() const { return context_ != nullptr; }
  // Makes the context current on the buffer (cheap when it already is). OSMesa draws into
  // a colour buffer of its own and copies it into the bound memory when drawing finishes;
  // that buffer goes with the format and size, kept per context by the Mesa of Debian 12
  // and shared by all contexts in other releases. *holdsPixels tells whether it still holds
  // what was last drawn or brought in for this memory: it does not once another memory of
  // the same format and size was bound in between (a flip swaps the memory of a target,
  // another device draws on a target of the same shape) or another user of OSMesa made
  // its own context current.
  bool Bind(void* pixels, int width, int height, int pitchPixels, bool* holdsPixels);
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
