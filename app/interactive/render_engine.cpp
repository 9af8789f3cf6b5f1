/*
 * Loads a render engine's library, obtains its render objects through exported descriptor
 * functions, and tears them down again. Loading fills only the caller's structure; the globals are
 * merely defined and cleared here, so the caller has to hand the results over. Because the render
 * objects live in the library, it must stay loaded until the last of them is out of use.
 */
#include "app/interactive/render_engine.h"

#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "platform/profile.h"
#include "scene/terrain/terrain_strips.h"

SharedLibrary* g_renderLibrary = nullptr;
IRender* g_render = nullptr;
IRender2* g_render2 = nullptr;

namespace {

// A terrain strip may always begin.
int BeginStrip() { return 1; }

constexpr std::uint16_t kShadowVersion = 0x100;

}  // namespace

bool LoadRenderEngineLibrary(const std::string& file, RenderEngineLibrary& engine) {
  // Cleared first, so a failed load leaves no pointers of an earlier engine behind.
  engine = RenderEngineLibrary{};
  auto library = std::make_unique<SharedLibrary>();
  if (!library->Load(file)) return false;
  const auto getDesc = reinterpret_cast<GetRenderDescFunction>(library->Symbol(kGetRenderDescExport));
  if (!getDesc) return false;  // the library goes with `library`
  IRenderDesc* desc = getDesc();
  if (!desc || !desc->GetRender()) return false;
  engine.render = desc->GetRender();
  engine.name = desc->GetRenderName() ? desc->GetRenderName() : "";
  const auto getDesc2 = reinterpret_cast<GetRenderDesc2Function>(library->Symbol(kGetRenderDesc2Export));
  IRenderDesc2* desc2 = getDesc2 ? getDesc2() : nullptr;
  // The comparison is strict: 0x100 itself leaves render2 null, 0x101 sets it.
  if (desc2 && desc2->GetRenderVersion() > kShadowVersion) engine.render2 = desc2->GetRender();
  // Until this move the local pointer owns the library, so the early returns above unload it.
  engine.library = std::move(library);
  return true;
}

DisplayParameters ProfileDisplayParameters() {
  DisplayParameters display;
  display.fullscreen = ProfileGetInt("Display", "Fullscreen", 0) != 0;
  display.width = static_cast<std::uint32_t>(ProfileGetInt("Fullscreen", "Width", 0));
  display.height = static_cast<std::uint32_t>(ProfileGetInt("Fullscreen", "Height", 0));
  display.bitsPerPixel = static_cast<std::uint32_t>(ProfileGetInt("Fullscreen", "BPP", 0));
  display.device = ProfileGetString("Fullscreen", "Device", "");
  return display;
}

void ReleaseRenderEngine() {
  if (g_render) {
    // The view gives up the renderer before it is destroyed, so it keeps no dangling pointer.
    if (g_view) g_view->ReleaseRender();
    g_render->Destroy();
    g_render = nullptr;
  }
  g_render2 = nullptr;
  // Unloaded last, since destroying the renderer runs code in it. A second call finds only nulls
  // and does nothing.
  delete g_renderLibrary;
  g_renderLibrary = nullptr;
}

void TakeStripCallbacks(IRender* render) {
  SetStripCallbacks(render ? render->GetDrawStripCallback() : nullptr,
                    render ? render->GetBoxInViewCallback() : nullptr, BeginStrip);
}
