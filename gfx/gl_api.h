// OpenGL and OSMesa as the layer calls them: through one table of function pointers,
// filled when the first context is made. The layer does not link Mesa, so a process that
// never draws (a batch run, a window that only blits) never maps Mesa and LLVM. Internal.
#pragma once

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <string>

namespace gfx {

// The OSMesa functions the layer calls, by their full names.
#define GFX_OSMESA_FUNCTIONS(X) \
  X(OSMesaCreateContextExt)     \
  X(OSMesaDestroyContext)       \
  X(OSMesaGetCurrentContext)    \
  X(OSMesaMakeCurrent)          \
  X(OSMesaPixelStore)

// The OpenGL functions the layer calls, without their "gl".
#define GFX_GL_FUNCTIONS(X)                                                                               \
  X(AlphaFunc) X(Begin) X(BindBuffer) X(BindTexture) X(BlendFunc) X(BufferData) X(BufferSubData) X(Clear) \
  X(ClearColor) X(ClearDepth) X(Color4f) X(ColorMask) X(ColorPointer) X(CullFace) X(DeleteBuffers)        \
  X(DeleteTextures) X(DepthFunc) X(DepthMask) X(Disable) X(DisableClientState) X(DrawArrays)              \
  X(DrawElements) X(DrawPixels) X(Enable) X(EnableClientState) X(End) X(Finish) X(FogCoordPointer)        \
  X(Fogf) X(Fogfv) X(Fogi) X(GenBuffers) X(GenTextures) X(GetError) X(LightModeli) X(PixelStorei)         \
  X(PixelZoom) X(PolygonMode) X(PopAttrib) X(PopClientAttrib) X(ProvokingVertex) X(PushAttrib)            \
  X(PushClientAttrib) X(Scissor) X(SecondaryColorPointer) X(ShadeModel) X(TexCoord2f) X(TexCoordPointer)  \
  X(TexEnvfv) X(TexEnvi) X(TexImage2D) X(TexParameteri) X(Vertex2f) X(VertexPointer) X(Viewport)          \
  X(WindowPos2i)

// One pointer per function, typed as its declaration: gl().Disable(GL_FOG),
// gl().OSMesaMakeCurrent(...).
struct GlApi {
#define GFX_OSMESA_POINTER(name) decltype(&::name) name = nullptr;
#define GFX_GL_POINTER(name) decltype(&::gl##name) name = nullptr;
  GFX_OSMESA_FUNCTIONS(GFX_OSMESA_POINTER)
  GFX_GL_FUNCTIONS(GFX_GL_POINTER)
#undef GFX_OSMESA_POINTER
#undef GFX_GL_POINTER
};

// Opens `library` and looks up every function of the table in it. False, with *missing
// naming the library (and why it did not load) or the first function it lacks, when one
// is not there.
bool ResolveGlApi(const char* library, GlApi* api, std::string* missing);

// Opens libOSMesa.so.8 and fills the table, the first time it is called in the process
// (from any thread; later calls wait for the first). False when that failed; the failure
// was reported on standard error, naming what was missing.
bool LoadGlApi();

extern GlApi g_glApi;

// The table; valid once LoadGlApi() returned true.
inline const GlApi& gl() { return g_glApi; }

}  // namespace gfx
