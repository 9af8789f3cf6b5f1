#include "gfx/gl_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace gfx {

GlApi g_glApi;

bool ResolveGlApi(const char* library, GlApi* api, std::string* missing) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    *missing = why ? why : library;
    return false;
  }
  // Every function is looked up among the library's exports: OSMesaGetProcAddress hands
  // out a dispatch stub for any name, so it cannot tell that a function is missing. The
  // library stays loaded even when one is; unloading Mesa and LLVM again gains nothing.
  GlApi resolved;
  missing->clear();
  const auto lookUp = [&](const char* name) {
    void* address = dlsym(handle, name);
    if (!address && missing->empty()) *missing = std::string(library) + " lacks " + name;
    return address;
  };
#define GFX_RESOLVE_OSMESA(name) resolved.name = reinterpret_cast<decltype(resolved.name)>(lookUp(#name));
#define GFX_RESOLVE_GL(name) resolved.name = reinterpret_cast<decltype(resolved.name)>(lookUp("gl" #name));
  GFX_OSMESA_FUNCTIONS(GFX_RESOLVE_OSMESA)
  GFX_GL_FUNCTIONS(GFX_RESOLVE_GL)
#undef GFX_RESOLVE_OSMESA
#undef GFX_RESOLVE_GL
  if (!missing->empty()) return false;
  *api = resolved;
  return true;
}

bool LoadGlApi() {
  static std::once_flag once;
  static bool loaded = false;
  std::call_once(once, [] {
    std::string missing;
    loaded = ResolveGlApi("libOSMesa.so.8", &g_glApi, &missing);
    if (!loaded) {
      std::fprintf(stderr, "gfx: no 3D device, OpenGL is not available: %s\n", missing.c_str());
      std::fflush(stderr);
    }
  });
  return loaded;
}

}  // namespace gfx
