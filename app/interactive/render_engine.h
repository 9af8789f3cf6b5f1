// The render plug-in of the interactive program: the process-wide render objects and the
// steps that load an engine's library and take its render objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/shared_library.h"
#include "vxq/render.h"

// The render library, the render object and the optional shadow interface (null when
// absent). The render objects live in the library.
extern SharedLibrary* g_renderLibrary;
extern IRender* g_render;
extern IRender2* g_render2;

// An engine's library loaded with its render objects.
struct RenderEngineLibrary {
  std::unique_ptr<SharedLibrary> library;
  IRender* render = nullptr;
  IRender2* render2 = nullptr;  // only for a second descriptor above version 1.0
  std::string name;             // the engine's own name
};

// Loads `file` and takes its render objects; false when the library does not load or has
// no descriptor or render object (a library without `GetRenderDesc` is freed again).
bool LoadRenderEngineLibrary(const std::string& file, RenderEngineLibrary& engine);

// The display mode a renderer is created with.
struct DisplayParameters {
  bool fullscreen = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  std::string device;
};
// The mode the profile keeps: "Display"/"Fullscreen", "Fullscreen"/"Width", "Height",
// "BPP" and "Device".
DisplayParameters ProfileDisplayParameters();

// Takes the renderer from the view, destroys it and frees its library.
void ReleaseRenderEngine();

// Hands the renderer's terrain strip functions to the strip builder.
void TakeStripCallbacks(IRender* render);
