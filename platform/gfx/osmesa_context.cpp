#include "platform/gfx/osmesa_context.h"

#include <GL/osmesa.h>

#include <cstddef>
#include <vector>

namespace gfx {
namespace {

// The context current in this process (OSMesa keeps one per thread; the layer runs on the
// user-interface thread).
const OsMesaContext* g_current = nullptr;

// Contexts of released devices, kept for the next device of the same format: a new
// context compiles its shaders again, which costs far more than a frame.
struct IdleContext {
  int bits;
  int depthBits;
  OSMesaContext context;
};
constexpr std::size_t kMaxIdleContexts = 4;

std::vector<IdleContext>& IdleContexts() {
  static std::vector<IdleContext> idle;
  return idle;
}

}  // namespace

OsMesaContext::OsMesaContext(int bits, int depthBits) : bits_(bits), depthBits_(depthBits) {
  std::vector<IdleContext>& idle = IdleContexts();
  for (auto it = idle.begin(); it != idle.end(); ++it)
    if (it->bits == bits && it->depthBits == depthBits) {
      context_ = it->context;
      idle.erase(it);
      return;
    }
  const GLenum format = bits == 16 ? OSMESA_RGB_565 : OSMESA_BGRA;
  context_ = OSMesaCreateContextExt(format, depthBits, 0, 0, nullptr);
}

OsMesaContext::~OsMesaContext() {
  if (g_current == this) {
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    g_current = nullptr;
  }
  if (!context_) return;
  std::vector<IdleContext>& idle = IdleContexts();
  if (idle.size() < kMaxIdleContexts)
    idle.push_back(IdleContext{bits_, depthBits_, static_cast<OSMesaContext>(context_)});
  else
    OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

bool OsMesaContext::Bind(void* pixels, int width, int height, int pitchPixels) {
  if (!context_) return false;
  // Another user of OSMesa in the process may have made its own context current.
  if (g_current == this && OSMesaGetCurrentContext() != static_cast<OSMesaContext>(context_)) g_current = nullptr;
  if (g_current == this && boundPixels_ == pixels && boundWidth_ == width && boundHeight_ == height &&
      boundPitch_ == pitchPixels)
    return true;
  // Work drawn into the previous buffer lands there before anything else is bound.
  if (g_current) const_cast<OsMesaContext*>(g_current)->Finish();
  const GLenum type = bits_ == 16 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
  if (!OSMesaMakeCurrent(static_cast<OSMesaContext>(context_), pixels, type, width, height)) return false;
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  OSMesaPixelStore(OSMESA_ROW_LENGTH, pitchPixels);
  g_current = this;
  boundPixels_ = pixels;
  boundWidth_ = width;
  boundHeight_ = height;
  boundPitch_ = pitchPixels;
  return true;
}

void OsMesaContext::Finish() {
  if (!pending_ || g_current != this) return;
  glFinish();
  pending_ = false;
}

}  // namespace gfx
