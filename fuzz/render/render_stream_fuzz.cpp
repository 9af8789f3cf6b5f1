// Input bytes decoded into what reaches the render object from outside: RENDER messages
// (a scene's settings may post them) with arbitrary payloads, and key presses with or
// without Ctrl, into an engine created once on a small offscreen window with one group,
// followed by a frame. Nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Render/Direct3D/d3d_render.h"
#include "bus/vxq_manager.h"
#include "common/fuzz_input.h"
#include "common/quiet_message_boxes.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "platform/virtual_keys.h"

namespace {

// Up to `limit` bytes as text.
std::string Text(FuzzInput& in, size_t limit) {
  const size_t n = in.Byte() % (limit + 1);
  std::string text;
  for (size_t i = 0; i < n && !in.Empty(); ++i) text += static_cast<char>(in.Byte());
  return text;
}

struct Setup {
  VXQManager bus{1 << 16};
  ID3DRender& render = PluginRender();
  bool ready = false;

  Setup() {
    // The memory box of Q answers at once without a word.
    AnswerMessageBoxesQuietly();
    gfx::SetWorld(gfx::DefaultWorld());
    HWND window = gfx::CreateOffscreenWindow(RECT{0, 0, 48, 32});
    ready = render.Create(window, window, 0, 0, 0, 0) == 0 && render.InitGroup(0, nullptr) == 0 &&
            bus.addStream("RENDER", &render, "DLR") == 0;
    bus.handleMessage();
  }
  ~Setup() {
    bus.deleteStream(&render);
    render.Destroy();
  }
};

const char* const kPaths[] = {"RENDER.MIPMAP", "RENDER.MORPH", "RENDER.OTHER", "render.MIPMAP", "RENDER", "RENDER.MIPMAP.X"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static Setup setup;
  if (!setup.ready) return 0;
  FuzzInput in(data, size);
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    const std::uint8_t op = in.Byte();
    if (op & 1) {
      gfx::SetKeyDown(static_cast<int>(VK_CONTROL), (op & 2) != 0);
      MSG msg{};
      msg.message = (op & 4) ? WM_KEYUP : WM_KEYDOWN;
      msg.wParam = in.Byte() | (static_cast<WPARAM>(in.Byte() & 1) << 8);
      setup.render.systemMessage(&msg);
    } else {
      if (setup.bus.writePath(kPaths[(op >> 1) % (sizeof kPaths / sizeof kPaths[0])]) != 0) continue;
      const std::string payload = Text(in, 24);
      setup.bus.write(payload.data(), static_cast<std::uint32_t>(payload.size()));
      setup.bus.handleMessage();
    }
  }
  gfx::SetKeyDown(static_cast<int>(VK_CONTROL), false);
  setup.render.Restore();
  setup.render.ClearRender();
  setup.render.Blit();
  return 0;
}
