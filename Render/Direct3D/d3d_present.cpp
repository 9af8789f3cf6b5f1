// Showing frames: restoring lost surfaces, clearing the render surface, presenting it
// (flip or blit), the device context for overlay text, palettes, and window geometry.
#include <cstring>

#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/forward_receiver.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"
#include "base/trace.h"
#include "gfx/offscreen_windows.h"

namespace {

// The clear colour of the render surface, written as a raw pixel value.
constexpr DWORD kClearPixel = 0x949492;

// Restores one surface when it is lost.
CD3DResult RestoreSurface(IDirectDrawSurface4* surface, const char* failedLine, const char* restoredLine) {
  // A missing surface is skipped, and so is one that reports anything other than being lost; both
  // return a default result.
  if (!surface || surface->IsLost() != DDERR_SURFACELOST) return CD3DResult();
  CD3DResult result = CD3DResult::Caused(surface->Restore());
  if (Failed(result)) return Chain(result, failedLine);
  TraceMessage("%s", restoredLine);
  return result;
}

}  // namespace

// Goes from the primary to the render surface to the Z-buffer and stops at the first failure;
// textures follow only when all three are usable. DirectDraw gives back a surface's memory, not
// its picture, so the contents have to be drawn again.
long ID3DRender::Restore() {
  if (!directDraw_) return Report(CD3DResult());
  CD3DResult result = RestoreSurface(primary_, "Restore Primary failed", "Primary Restored...\n");
  if (!Failed(result)) result = RestoreSurface(renderSurface_, "Restore BackBuffer failed", "Render Restored...\n");
  if (!Failed(result)) result = RestoreSurface(zBuffer_, "Restore Z-Buffer failed", "Z-buffer Restored...\n");
  if (Failed(result)) return Report(result);
  for (std::size_t group = 0; group < GroupCount(); ++group) {
    CSceneStuff* stuff = Find(static_cast<int>(group));
    if (!stuff) continue;
    result = stuff->RestoreTextures();
    if (Failed(result)) return Report(Chain(result, "Restore Textures failed"));
  }
  return Report(CD3DResult());
}

long ID3DRender::Blit() {
  CD3DResult result;
  if (current_.fullscreen) {
    result = CD3DResult::Caused(primary_ ? primary_->Flip(renderSurface_, DDFLIP_WAIT) : DDERR_INVALIDOBJECT);
  } else {
    // The primary covers the whole desktop, so screenRect_ must hold the client area in screen
    // coordinates, which OnMove keeps up to date. Flipping needs no rectangles.
    result = CD3DResult::Caused(primary_ ? primary_->Blt(&screenRect_, renderSurface_, &renderRect_, DDBLT_WAIT, nullptr)
                            : DDERR_INVALIDOBJECT);
    // Frames are handed over only in windowed mode and only after the copy to the screen
    // succeeded. The result of the handover then replaces that of the copy.
    if (!Failed(result) && ForwardTargetOpen() && g_renderSettings.sendToExternalTarget) result = HandOverFrame();
  }
  // A busy surface costs this frame: the call warns and reports the code without trying again. A
  // lost surface is restored and the outcome of Restore is reported, but the frame itself is not
  // shown again.
  if (result.code == DDERR_SURFACEBUSY || result.code == DDERR_WASSTILLDRAWING) {
    Warn(result, "Blit fault, just wait...");
  } else if (result.code == DDERR_SURFACELOST) {
    Warn(result, "Blit fault, trying to restore...");
    return Report(CD3DResult::Caused(static_cast<std::int32_t>(Restore())));
  }
  return Report(result);
}

long ID3DRender::ClearRender() {
  DDBLTFX fx{};
  fx.dwSize = sizeof(DDBLTFX);
  fx.dwFillColor = kClearPixel;
  // Null rectangles make the fill cover the whole surface.
  CD3DResult result =
      CD3DResult::Caused(renderSurface_ ? renderSurface_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx)
                           : DDERR_INVALIDOBJECT);
  if (Failed(result)) Chain(result, "Clear Render surface failed");
  return Report(result);
}

// DirectDraw keeps the surface locked while its device context is out, so ReleaseDC has to follow
// before the surface is blitted or flipped. The context is remembered in dc_ for that.
long ID3DRender::GetDC(HDC& out) {
  if (!IsValid()) return Report(Own("Render not initialized"));
  HDC dc = nullptr;
  CD3DResult result = CD3DResult::Caused(renderSurface_->GetDC(&dc));
  if (!Failed(result) && dc) {
    dc_ = dc;
    out = dc;
    return Report(result);
  }
  // A call that succeeds but yields no context is turned into an error, so the caller never gets
  // success with a null handle.
  if (!Failed(result)) result = CD3DResult::Caused(DDERR_CANTCREATEDC);
  out = nullptr;
  dc_ = nullptr;
  return Report(Chain(result, "GetDC failed"));
}

// Clearing dc_ makes a second call do nothing.
void ID3DRender::ReleaseDC() {
  if (renderSurface_ && dc_) renderSurface_->ReleaseDC(dc_);
  dc_ = nullptr;
}

// Reads 256 entries, so the array must hold that many, and passes the converted copy to the
// PALETTEENTRY overload.
long ID3DRender::SetPalette(color* entries) {
  if (!entries || !palette_) return Report(CD3DResult());
  PALETTEENTRY converted[256];
  for (int i = 0; i < 256; ++i) converted[i] = PALETTEENTRY{entries[i].r, entries[i].g, entries[i].b, 0};
  return SetPalette(converted);
}

long ID3DRender::SetPalette(PALETTEENTRY* entries) {
  if (!entries || !palette_) return Report(CD3DResult());
  // The new entries enter through InitPrimary, so both surfaces are rebuilt: the render surface is
  // released first and created last. If the primary fails, InitRender is not tried.
  ReleaseRender();
  ReleasePrimary();
  CD3DResult result = InitPrimary(entries);
  if (!Failed(result)) result = InitRender();
  return Report(result);
}

long ID3DRender::RealizePalette() {
  if (!primary_ || !palette_) return Report(CD3DResult());
  // Writes entries 10 to 255, 246 in all, and leaves 0 to 9 alone. The source is offset by 10 as
  // well, so each colour keeps its index.
  CD3DResult result = CD3DResult::Caused(palette_->SetEntries(0, 10, 246, workPalette_ + 10));
  if (Failed(result)) Chain(result, "RealizePalette failed");
  return Report(result);
}

long ID3DRender::FlipToGDI(int toGdi) {
  CD3DResult result;
  if (toGdi) {
    if (palette_) {
      // The current entries are saved before the system ones replace them, and a later call with 0
      // puts them back. The two kinds of call have to alternate: a second non-zero call in a row
      // would save the system entries as the working ones.
      palette_->GetEntries(0, 0, 256, workPalette_);
      palette_->SetEntries(0, 0, 256, systemPalette_);
    }
    result = CD3DResult::Caused(directDraw_ ? directDraw_->FlipToGDISurface() : DDERR_INVALIDOBJECT);
    if (Failed(result)) Chain(result, "Flip to GDI failed");
  } else if (palette_) {
    result = CD3DResult::Caused(palette_->SetEntries(0, 0, 256, workPalette_));
    if (Failed(result)) Chain(result, "Set Palette entries failed");
  }
  return Report(result);
}

long ID3DRender::FlipToFullscreen(int fullscreen) {
  if (fullscreen == current_.fullscreen) return Report(CD3DResult());
  // The choice is copied, so driver, device and mode stay fixed while ChangeDriver runs. Asking
  // for the state already in force returns early and changes nothing.
  const RenderChoice target = fullscreen ? fullscreenChoice_ : windowedChoice_;
  const GUID* driverGuid = target.driver ? target.driver->GetGuid() : nullptr;
  return Report(ChangeDriver(driverGuid, target.device, target.mode, fullscreen));
}

namespace {

// Needs driver, device and mode together; if one is missing, the outputs stay untouched. The
// refresh rate is read only because GetInfo demands it, and is dropped.
CD3DResult ModeInfo(const RenderChoice& choice, std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) {
  if (!choice.driver || !choice.device || !choice.mode) return Own("Invalid Mode Info");
  std::uint32_t refresh = 0;
  CD3DResult result = CD3DResult::Caused(choice.mode->GetInfo(width, height, bits, refresh));
  if (Failed(result)) Chain(result, "GetModeInfo failed");
  return result;
}

}  // namespace

long ID3DRender::GetModeInfo(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bitsPerPixel) {
  return Report(ModeInfo(current_, width, height, bitsPerPixel));
}

long ID3DRender::GetFullModeInfo(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bitsPerPixel) {
  return Report(ModeInfo(fullscreenChoice_, width, height, bitsPerPixel));
}

long ID3DRender::OnMove() {
  if (!current_.fullscreen) {
    // The client area's corner is converted to screen coordinates and the old size is kept: a 640
    // x 480 view moved to (100, 50) gets the rectangle 100, 50, 740, 530.
    POINT origin{0, 0};
    ClientToScreen(viewWindow_, &origin);
    const LONG width = screenRect_.right - screenRect_.left;
    const LONG height = screenRect_.bottom - screenRect_.top;
    screenRect_ = RECT{origin.x, origin.y, origin.x + width, origin.y + height};
  }
  return Report(CD3DResult());
}

long ID3DRender::OnResize() {
  if (current_.fullscreen) return Report(CD3DResult());
  GetClientRect(viewWindow_, &clientRect_);
  const LONG width = clientRect_.right - clientRect_.left;
  const LONG height = clientRect_.bottom - clientRect_.top;
  const LONG renderWidth = renderRect_.right;
  const LONG renderHeight = renderRect_.bottom;
  CD3DResult result;
  // Buffers are rebuilt only when the view outgrows them or falls below half their size in either
  // direction. With 800 x 600 buffers, 700 x 500 keeps them, while a width of 801 or 399 rebuilds.
  // This spares a rebuild at each small step of a resize.
  if (width > renderWidth || height > renderHeight || width < renderWidth / 2 || height < renderHeight / 2) {
    TraceMessage("Buffers resing...\n");
    screenRect_ = GetScreenRect();
    ReleaseRender();
    // The flag is set just for this InitRender call and cleared before the result is checked, so a
    // failure cannot leave it set.
    keepTextureFormat_ = 1;
    result = InitRender();
    keepTextureFormat_ = 0;
    if (Failed(result)) Chain(result, "Can't reInit Render");
    return Report(result);
  }
  TraceMessage("Viewport resing...\n");
  for (std::size_t group = 0; group < GroupCount(); ++group) {
    CSceneStuff* stuff = Find(static_cast<int>(group));
    if (!stuff) continue;
    result = stuff->ReloadViewports();
    if (Failed(result)) return Report(Chain(result, "Update Viewports failed"));
  }
  return Report(result);
}

int ID3DRender::GetOrder() { return static_cast<int>(g_renderSettings.order); }

// The settings are reset even without a device; with one they are also applied at once.
long ID3DRender::SetRenderDefaults() {
  g_renderSettings.SetDefaults();
  g_textureSettings.SetDefaults();
  if (device_) {
    g_renderSettings.Apply(device_);
    g_textureSettings.Apply(device_);
  }
  return Report(CD3DResult());
}
