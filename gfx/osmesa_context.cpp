#include "gfx/osmesa_context.h"

#include <cstddef>
#include <vector>

#include "gfx/gl_api.h"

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

// The memory whose picture OSMesa's shared colour buffer of one shape holds.
struct SharedColourBuffer {
  int bits;
  int depthBits;
  int width;
  int height;
  const void* holder;
};

std::vector<SharedColourBuffer>& SharedColourBuffers() {
  static std::vector<SharedColourBuffer> buffers;
  return buffers;
}

// Records that the colour buffer of this shape now mirrors `holder`; true when it already did.
bool TakeSharedColourBuffer(int bits, int depthBits, int width, int height, const void* holder) {
  for (SharedColourBuffer& buffer : SharedColourBuffers())
    if (buffer.bits == bits && buffer.depthBits == depthBits && buffer.width == width && buffer.height == height) {
      const bool held = buffer.holder == holder;
      buffer.holder = holder;
      return held;
    }
  SharedColourBuffers().push_back(SharedColourBuffer{bits, depthBits, width, height, holder});
  return false;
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
  // Mesa is opened with the first context; without it, or without a function the layer
  // calls, there is no context and so no device.
  if (!LoadGlApi()) return;
  const GLenum format = bits == 16 ? OSMESA_RGB_565 : OSMESA_BGRA;
  context_ = gl().OSMesaCreateContextExt(format, depthBits, 0, 0, nullptr);
}

OsMesaContext::~OsMesaContext() {
  if (g_current == this) {
    gl().OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    g_current = nullptr;
  }
  if (!context_) return;
  std::vector<IdleContext>& idle = IdleContexts();
  if (idle.size() < kMaxIdleContexts)
    idle.push_back(IdleContext{bits_, depthBits_, static_cast<OSMesaContext>(context_)});
  else
    gl().OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

bool OsMesaContext::Bind(void* pixels, int width, int height, int pitchPixels, bool* holdsPixels) {
  *holdsPixels = false;
  if (!context_) return false;
  // Another user of OSMesa in the process may have made its own context current, drawing
  // who knows what into the shared colour buffers.
  if (g_current && gl().OSMesaGetCurrentContext() != static_cast<OSMesaContext>(g_current->context_)) {
    g_current = nullptr;
    SharedColourBuffers().clear();
  }
  if (g_current == this && boundPixels_ == pixels && boundWidth_ == width && boundHeight_ == height &&
      boundPitch_ == pitchPixels) {
    *holdsPixels = true;
    return true;
  }
  // Work drawn into the previous buffer lands there before anything else is bound.
  if (g_current) const_cast<OsMesaContext*>(g_current)->Finish();
  const GLenum type = bits_ == 16 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
  if (!gl().OSMesaMakeCurrent(static_cast<OSMesaContext>(context_), pixels, type, width, height)) {
    g_current = nullptr;
    return false;
  }
  gl().OSMesaPixelStore(OSMESA_Y_UP, 0);
  gl().OSMesaPixelStore(OSMESA_ROW_LENGTH, pitchPixels);
  g_current = this;
  boundPixels_ = pixels;
  boundWidth_ = width;
  boundHeight_ = height;
  boundPitch_ = pitchPixels;
  *holdsPixels = TakeSharedColourBuffer(bits_, depthBits_, width, height, pixels);
  return true;
}

void OsMesaContext::Finish() {
  if (!pending_ || g_current != this) return;
  gl().Finish();
  pending_ = false;
}

}  // namespace gfx
