// render_offscreen [-size WxH] [-bits 16|32] [-frames N] [-keys LETTERS] [-play] [-morph TARGET SOURCE] [SCENE] OUT.png
// Draws frames with the render plug-in beside this program on an offscreen view window of
// the given client size, on a desktop of the given depth, and saves the window's image as
// an 8-bit RGB PNG, which replaces OUT.png only once it is written whole. Without SCENE
// each frame is only cleared; with it, the scene document loads SCENE and draws it into
// the whole view. -keys presses the letters in the view first, as a user switching the
// render settings with them (F: fog); -play draws the scene playing its animation from
// its current frame, as the play button does; -morph sends the renderer "MORPH" of mesh
// TARGET toward mesh SOURCE over 0 seconds, so the frames show TARGET in SOURCE's shape.
// A failure exits 1 with the plug-in's last-error text on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "gfx/gfx_image.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "platform/shared_library.h"
#include "platform/window_messages.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/document/scene_document.h"
#include "vxq/render.h"

namespace {

struct Options {
  int width = 160;
  int height = 120;
  int bits = 32;
  int frames = 1;
  std::string keys;
  bool play = false;
  std::string morphTarget, morphSource;
  std::string scene;
  std::string output;
};

int Usage() {
  std::fprintf(stderr,
               "usage: render_offscreen [-size WxH] [-bits 16|32] [-frames N] [-keys LETTERS] [-play] "
               "[-morph TARGET SOURCE] [SCENE] OUT.png\n");
  return 2;
}

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return false;
    } else if (arg == "-bits" && hasValue) {
      options.bits = std::atoi(argv[++i]);
    } else if (arg == "-frames" && hasValue) {
      options.frames = std::atoi(argv[++i]);
    } else if (arg == "-keys" && hasValue) {
      options.keys = argv[++i];
    } else if (arg == "-play") {
      options.play = true;
    } else if (arg == "-morph" && i + 2 < argc) {
      options.morphTarget = argv[++i];
      options.morphSource = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.output.empty()) {
      options.output = arg;
    } else if (!arg.empty() && arg[0] != '-' && options.scene.empty()) {
      options.scene = std::move(options.output);
      options.output = arg;
    } else {
      return false;
    }
  }
  return !options.output.empty() && (options.bits == 16 || options.bits == 32) && options.width > 0 &&
         options.height > 0 && options.width <= 4096 && options.height <= 4096 && options.frames >= 0;
}

int Fail(IRender* render, const char* step) {
  std::fprintf(stderr, "render_offscreen: %s failed\n%s\n", step, render ? render->GetLastErrorText() : "");
  return 1;
}

// Frames that only clear the view.
int DrawCleared(IRender* render, const Options& options) {
  for (int frame = 0; frame < options.frames; ++frame) {
    if (render->Restore() != 0) return Fail(render, "Restore");
    if (render->ClearRender() != 0) return Fail(render, "ClearRender");
    if (render->Blit() != 0) return Fail(render, "Blit");
  }
  return 0;
}

// Loads the scene and draws its frames; the document lets go of the renderer before
// returning. The play state is the main window's, set here as its play button would.
int DrawScene(IRender* render, const Options& options) {
  SceneDocument scene;
  g_playState = options.play ? 1 : 0;
  std::string error;
  bool ok = scene.Load(options.scene, error) && scene.InitView(render, error);
  if (ok && !options.morphTarget.empty()) ok = scene.Morph(options.morphTarget, options.morphSource, error);
  for (int frame = 0; ok && frame < options.frames; ++frame) ok = scene.Frame(error);
  if (ok) return 0;
  std::fprintf(stderr, "render_offscreen: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return Usage();

  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].desktop.bits = static_cast<DWORD>(options.bits);
  gfx::SetWorld(world);

  SharedLibrary plugin;
  if (!plugin.Load("VXQrend.dlr")) {
    std::fprintf(stderr, "render_offscreen: %s\n", plugin.LastError().c_str());
    return 1;
  }
  auto describe = reinterpret_cast<GetRenderDescFunction>(plugin.Symbol(kGetRenderDescExport));
  IRenderDesc* desc = describe ? describe() : nullptr;
  IRender* render = desc ? desc->GetRender() : nullptr;
  if (!render) {
    std::fprintf(stderr, "render_offscreen: VXQrend.dlr hands out no render object\n");
    return 1;
  }

  const RECT client{0, 0, options.width, options.height};
  HWND mainWindow = gfx::CreateOffscreenWindow(client);
  HWND view = gfx::CreateOffscreenWindow(client);
  int status = 0;
  if (render->Create(mainWindow, view, 0, 0, 0, 0) != 0) {
    status = Fail(render, "Create");
  } else {
    for (const char key : options.keys) {
      MSG press{};
      press.hwnd = view;
      press.message = WM_KEYDOWN;
      press.wParam = static_cast<WPARAM>(static_cast<unsigned char>(key));
      render->systemMessage(&press);
    }
    status = options.scene.empty() ? DrawCleared(render, options) : DrawScene(render, options);
    if (status == 0 && !gfx::SavePng(gfx::ReadWindowImage(view), options.output)) {
      std::fprintf(stderr, "render_offscreen: cannot write %s\n", options.output.c_str());
      status = 1;
    }
    render->Destroy();
  }
  gfx::DestroyOffscreenWindow(view);
  gfx::DestroyOffscreenWindow(mainWindow);
  return status;
}
