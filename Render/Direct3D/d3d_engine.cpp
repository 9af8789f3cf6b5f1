// Making and releasing the engine: DirectX interfaces, display mode, primary surface with
// its clipper and palette, render surface with its Z-buffer and the device.
#include <algorithm>
#include <cstring>

#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/forward_receiver.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/texture_formats.h"
#include "base/trace.h"
#include "gfx/gdi.h"
#include "gfx/offscreen_windows.h"
#include "platform/message_box.h"

namespace {

// "Old version of DirectX"

template <class T>
void ReleaseAndClear(T*& object) {
  // A null object is skipped and the pointer is cleared, so a second release of the same member
  // does nothing.
  if (object) object->Release();
  object = nullptr;
}

DDSURFACEDESC2 SurfaceDesc(DWORD flags) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = flags;
  return desc;
}

// The Z-buffer format search: the first 24- or 32-bit format, else the last one offered.
struct ZFormatSearch {
  DDPIXELFORMAT found{};
  bool any = false;
};

// Called once per offered format. Each accepted one overwrites the last, and DDENUMRET_CANCEL ends
// the search: offers of 16, 24 and 32 bits stop at 24, while a lone 16 is kept.
HRESULT PickZFormat(DDPIXELFORMAT* format, void* context) {
  auto* search = static_cast<ZFormatSearch*>(context);
  // The flags must match exactly, so a format that also carries stencil bits is passed over.
  if (!format || !search || format->dwFlags != DDPF_ZBUFFER) return DDENUMRET_OK;
  search->found = *format;
  search->any = true;
  TraceMessage("EnumZBufferFormats %d\n", static_cast<int>(format->dwRGBBitCount));
  return format->dwRGBBitCount == 24 || format->dwRGBBitCount == 32 ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

}  // namespace

// Keeps the result as the last error, success included, so a good call replaces the text of an
// earlier failure.
long ID3DRender::Report(const CD3DResult& result) {
  g_renderLastError.code = result.code;
  g_renderLastError.text = result.text;
  return result.code;
}

bool ID3DRender::HardwareDevice() const { return current_.device && current_.device->IsHardware(); }

// Moves the client rectangle to screen coordinates: an 800x600 client area at (100, 50) gives left
// 100, top 50, right 900, bottom 650.
RECT ID3DRender::GetScreenRect() const {
  RECT rect{};
  GetClientRect(viewWindow_, &rect);
  POINT origin{0, 0};
  ClientToScreen(viewWindow_, &origin);
  rect.left += origin.x;
  rect.right += origin.x;
  rect.top += origin.y;
  rect.bottom += origin.y;
  return rect;
}

// Probes for DirectX, picks a default choice for each screen kind, then builds the engine from one
// of them. Up to InitAll the engine holds no interface or surface; a failure inside InitAll is
// followed by ReleaseAll.
long ID3DRender::Create(HWND mainWindow, HWND viewWindow, int fullscreen, std::uint32_t width, std::uint32_t height,
                        std::uint32_t bitsPerPixel) {
  if (!IsWindow(mainWindow)) return Report(Own("Invalid MainWindow handle"));
  if (!IsWindow(viewWindow)) return Report(Own("Invalid ViewWindow handle"));

  // DirectX 6 must be there before anything is made.
  IDirectDraw* first = nullptr;
  const HRESULT created = DirectDrawCreate(nullptr, &first, nullptr);
  if (FAILED(created) || !first) return Report(CD3DResult::Caused(FAILED(created) ? created : kRenderOldDirectX));
  IDirectDraw4* probe = nullptr;
  const HRESULT queried = first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&probe));
  ReleaseAndClear(probe);
  ReleaseAndClear(first);
  if (FAILED(queried)) return Report(CD3DResult::Caused(kRenderOldDirectX));

  CD3DResult result = CD3DResult::Caused(InitDrvMgr());
  if (Failed(result)) return Report(Chain(result, "Initialization of Drivers Manager failed"));

  mainWindow_ = mainWindow;
  viewWindow_ = viewWindow;
  windowedChoice_.fullscreen = 0;
  result = CD3DResult::Caused(ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &windowedChoice_.fullscreen, &windowedChoice_.driver,
                                      &windowedChoice_.mode, &windowedChoice_.device));
  if (Failed(result)) return Report(Chain(result, "ChooseDriverDefaults for Windowed mode failed"));
  fullscreenChoice_.fullscreen = 1;
  result = CD3DResult::Caused(ChooseDriverDefaults(nullptr, width, height, bitsPerPixel, nullptr, &fullscreenChoice_.fullscreen,
                                      &fullscreenChoice_.driver, &fullscreenChoice_.mode, &fullscreenChoice_.device));
  if (Failed(result)) return Report(Chain(result, "ChooseDriverDefaults for Fullscreen mode failed"));

  current_ = fullscreen ? fullscreenChoice_ : windowedChoice_;
  if (!current_.driver || !current_.device || !current_.mode) return Report(Own("Invalid DDraw Info"));

  // Measured before InitAll, because InitRender sizes the windowed render surface from
  // screenRect_.
  screenRect_ = GetScreenRect();
  GetClientRect(viewWindow_, &clientRect_);

  result = InitAll();
  if (Failed(result)) {
    ReleaseAll();
    return Report(result);
  }
  return Report(CD3DResult());
}

// The order is fixed, as each step uses what came before: surfaces are created from directDraw_,
// the primary needs the cooperative level and mode in place, and in fullscreen the render surface
// is the primary's back buffer. A failure leaves the earlier objects in their members for
// ReleaseAll.
CD3DResult ID3DRender::InitAll() {
  CD3DResult result = InitInterfaces();
  if (Failed(result)) return Chain(result, "InitInterfaces failed");
  result = SetDisplayMode();
  if (Failed(result)) return Chain(result, "SetDisplayMode failed");
  result = InitPrimary(nullptr);
  if (Failed(result)) return Chain(result, "InitPrimary failed");
  // Lowered before InitRender, whose last step applies the texture settings to the new device.
  if (!HardwareDevice()) LimitTexturesForSoftware();
  result = InitRender();
  if (Failed(result)) return Chain(result, "InitRender failed");
  return result;
}

CD3DResult ID3DRender::ReleaseAll() {
  ReleaseRender();
  ReleasePrimary();
  // This needs directDraw_ alive and current_ still describing the running screen, so it stands
  // before ReleaseInterfaces.
  if (directDraw_ && current_.fullscreen) {
    directDraw_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    directDraw_->RestoreDisplayMode();
  }
  return ReleaseInterfaces();
}

CD3DResult ID3DRender::InitInterfaces() {
  // The queries below write straight into the members, so a reference still held there would be
  // lost.
  ReleaseInterfaces();
  IDirectDraw* first = nullptr;
  GUID* driverGuid = current_.driver ? current_.driver->GetGuid() : nullptr;
  CD3DResult result = CD3DResult::Caused(DirectDrawCreate(driverGuid, &first, nullptr));
  if (Failed(result) || !first) {
    if (!Failed(result)) result = CD3DResult::Caused(DDERR_GENERIC);
    return Chain(result, "DirectDraw creation failed");
  }
  // The first interface serves only to ask for IDirectDraw4. The query gives a reference of its
  // own, so first can go whatever the outcome.
  const HRESULT queried = first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&directDraw_));
  ReleaseAndClear(first);
  if (FAILED(queried) || !directDraw_) {
    ShowMessageBox(mainWindow_, "This Application requires DirectX 6.0 or later", "Error", MB_OK);
    return CD3DResult::Caused(FAILED(queried) ? queried : kRenderOldDirectX);
  }
  result = CD3DResult::Caused(directDraw_->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&direct3D_)));
  if (Failed(result)) return Chain(result, "Can't create Direct3D Interface");
  return result;
}

CD3DResult ID3DRender::ReleaseInterfaces() {
  ReleaseAndClear(direct3D_);
  ReleaseAndClear(directDraw_);
  return CD3DResult();
}

CD3DResult ID3DRender::SetDisplayMode() {
  // Exclusive fullscreen access is needed to change the display mode and to create the flip chain
  // that InitPrimary asks for.
  const DWORD level = current_.fullscreen ? (DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP)
                                          : (DDSCL_NORMAL | DDSCL_FPUSETUP);
  CD3DResult result = CD3DResult::Caused(directDraw_->SetCooperativeLevel(mainWindow_, level));
  if (Failed(result)) return Chain(result, "SetCooperativeLevel failed");

  std::uint32_t width = 0, height = 0, bits = 0, refresh = 0;
  if (current_.mode) current_.mode->GetInfo(width, height, bits, refresh);
  // A window lives with the desktop's mode, so setting the cooperative level is enough.
  if (!current_.fullscreen) return CD3DResult();

  // DirectDraw can offer 320x200x8 as Mode X or as the standard VGA mode; the flag asks for the
  // latter.
  const DWORD vga = width == 320 && height == 200 && bits == 8 ? DDSDM_STANDARDVGAMODE : 0;
  result = CD3DResult::Caused(directDraw_->SetDisplayMode(width, height, bits, refresh, vga));
  TraceMessage("Mode after setDisplay = %d\n", current_.fullscreen);
  // The first fallback keeps the depth and the second drops to 16 bits: 1024x768x32 is followed by
  // 640x480x32, then 640x480x16. A request that was already 640x480 skips the first. current_.mode
  // follows each try, because InitRender takes the fullscreen size from it.
  if (Failed(result) && !(width == 640 && height == 480)) {
    TraceMessage("SetDisplayMode failed (%dx%dx%d), trying (640x480x%d) in fullscreen\n", static_cast<int>(width),
                 static_cast<int>(height), static_cast<int>(bits), static_cast<int>(bits));
    TraceAndClear(result);
    current_.mode = GetMode(current_.driver, 640, 480, bits, current_.device);
    result = current_.mode ? CD3DResult::Caused(directDraw_->SetDisplayMode(640, 480, bits, 0, 0)) : CD3DResult::Caused(DDERR_INVALIDMODE);
  }
  if (Failed(result) && bits != 16) {
    TraceMessage("SetDisplayMode failed (640x480x%d), trying (640x480x16)\n", static_cast<int>(bits));
    TraceAndClear(result);
    current_.mode = GetMode(current_.driver, 640, 480, 16, current_.device);
    result = current_.mode ? CD3DResult::Caused(directDraw_->SetDisplayMode(640, 480, 16, 0, 0)) : CD3DResult::Caused(DDERR_INVALIDMODE);
  }
  // Without a mode the engine cannot go on: the step fails with a line of its own.
  if (!current_.mode) return Own("No display mode left to fall back on");
  if (Failed(result)) return result;
  return CD3DResult();
}

// Fullscreen gets a flip chain with one back buffer, which InitRender fetches later; windowed gets
// the plain desktop surface plus a clipper.
CD3DResult ID3DRender::InitPrimary(PALETTEENTRY* entries) {
  DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS);
  if (current_.fullscreen) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    if (HardwareDevice()) desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
    desc.dwBackBufferCount = 1;
  } else {
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  }
  CD3DResult result = CD3DResult::Caused(directDraw_->CreateSurface(&desc, &primary_, nullptr));
  if (Failed(result)) return Chain(result, "Create Primary Surface failed");

  if (!current_.fullscreen) {
    // The clipper follows the visible region of the view window, so blits to the shared desktop
    // surface stay inside it.
    result = CD3DResult::Caused(directDraw_->CreateClipper(0, &clipper_, nullptr));
    if (Failed(result)) return Chain(result, "Create Clipper failed");
    result = CD3DResult::Caused(clipper_->SetHWnd(0, viewWindow_));
    if (Failed(result)) return Chain(result, "Clipper assigning to View Window failed");
    result = CD3DResult::Caused(primary_->SetClipper(clipper_));
    if (Failed(result)) return Chain(result, "Clipper Attaching to Primary failed");
  }
  return InitPalette(entries);
}

// Drops the old palette, and makes a new one only if the primary is palettized. The system colours
// are the starting point; entries may be null, but otherwise must reach at least to index 245.
CD3DResult ID3DRender::InitPalette(PALETTEENTRY* entries) {
  ReleaseAndClear(palette_);
  DDSURFACEDESC2 desc = SurfaceDesc(0);
  CD3DResult result = CD3DResult::Caused(primary_->GetSurfaceDesc(&desc));
  if (Failed(result)) return Chain(result, "Get Primary Caps failed");
  if (!IsPalettizedFormat(&desc.ddpfPixelFormat)) return CD3DResult();

  HWND desktop = GetDesktopWindow();
  HDC screen = ::GetDC(desktop);
  const int size = std::min(GetDeviceCaps(screen, SIZEPALETTE), 256);
  if (size > 0) {
    GetSystemPaletteEntries(screen, 0, static_cast<std::uint32_t>(size), systemPalette_);
    std::memcpy(workPalette_, systemPalette_, sizeof(PALETTEENTRY) * static_cast<size_t>(size));
    // Only indices 10 to 245, 236 entries, come from the caller; the first and last ten keep the
    // system's colours.
    if (entries) std::memcpy(workPalette_ + 10, entries + 10, sizeof(PALETTEENTRY) * 236);
  }
  ::ReleaseDC(desktop, screen);

  if (!(desc.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8)) return Own("Unsupported Palette type");
  // The same split decides the flags: the 20 outer entries are marked read-only for Direct3D.
  for (int i = 0; i < 256; ++i) workPalette_[i].peFlags = i >= 10 && i <= 245 ? 0x41 : D3DPAL_READONLY;
  result = CD3DResult::Caused(directDraw_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256, workPalette_,
                                            &palette_, nullptr));
  if (Failed(result)) return Chain(result, "CreatePalette failed");
  result = CD3DResult::Caused(primary_->SetPalette(palette_));
  if (Failed(result)) return Chain(result, "SetPalette failed");
  return result;
}

CD3DResult ID3DRender::ReleasePrimary() {
  ReleaseAndClear(palette_);
  ReleaseAndClear(clipper_);
  ReleaseAndClear(primary_);
  return CD3DResult();
}

// Builds the render half from current_: target surface, palette, Z-buffer, device and texture
// formats, then the scenes' resources and the states. Fullscreen needs current_.mode set. On
// failure, what was already made stays in the members for ReleaseRender to free.
CD3DResult ID3DRender::InitRender() {
  DWORD width = 0, height = 0;
  if (current_.fullscreen) {
    width = current_.mode->GetWidth();
    height = current_.mode->GetHeight();
  } else {
    width = static_cast<DWORD>(screenRect_.right - screenRect_.left);
    height = static_cast<DWORD>(screenRect_.bottom - screenRect_.top);
  }
  renderRect_ = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};

  CD3DResult result;
  if (current_.fullscreen) {
    // The back buffer already exists in the flip chain; GetAttachedSurface adds a reference, which
    // ReleaseRender gives back.
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    result = CD3DResult::Caused(primary_->GetAttachedSurface(&caps, &renderSurface_));
    if (Failed(result)) return Chain(result, "Get back buffer failed");
  } else {
    DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH);
    desc.dwWidth = width;
    desc.dwHeight = height;
    // A hardware device needs its target in video memory, and a software one draws in system
    // memory. InitZBuffer makes the same choice, so the two surfaces match.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE |
                          (HardwareDevice() ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    result = CD3DResult::Caused(directDraw_->CreateSurface(&desc, &renderSurface_, nullptr));
    if (result.code == DDERR_OUTOFMEMORY || result.code == DDERR_OUTOFVIDEOMEMORY)
      return Chain(result,
                   "There was not enough video memory to create the rendering surface.\nTo run this program in a "
                   "window of this size, please adjust your display settings for a smaller desktop area or a lower "
                   "palette size and restart the program");
    if (Failed(result)) return Chain(result, "CreateSurface for Render buffer failed");
  }
  if (palette_) {
    result = CD3DResult::Caused(renderSurface_->SetPalette(palette_));
    if (Failed(result)) return Chain(result, "SetPalette to Render Surface failed");
  }

  // Attached before CreateDevice, because the device takes up the Z-buffer it finds on its target
  // when it is made.
  result = InitZBuffer(width, height);
  if (Failed(result)) return result;

  result = CD3DResult::Caused(direct3D_->CreateDevice(current_.device->guid, renderSurface_, &device_, nullptr));
  if (Failed(result)) return Chain(result, "D3D Device creation failed");

  // The texture formats of the new device; the format in use stays when the caller keeps it
  // and the device still offers it.
  const TextureFormat* kept = CurrentTextureFormat();
  // Held by value, so the format asked for below does not depend on what the enumeration does with
  // the entry kept points to.
  const DDPIXELFORMAT keptFormat = kept ? kept->pixelFormat : DDPIXELFORMAT{};
  result = EnumTextureFormats(device_);
  if (Failed(result)) return Chain(result, "Enum Texture Formats failed");
  if (keepTextureFormat_ && kept) {
    result = SelectTextureFormat(keptFormat);
    // The new device lacks the format. Clearing the flag leads into the default choice below and
    // also changes the argument ReloadMaterials gets.
    if (result.code == kRenderObjectNotFound) {
      keepTextureFormat_ = 0;
    } else if (Failed(result)) {
      return Chain(result, "Set Texture Format failed");
    }
  }
  if (!keepTextureFormat_ || !kept) {
    TraceMessage("!!! isTexLocked %d\n", keepTextureFormat_);
    // The request is clamped to the list: index 7 with 5 formats gives 4, and an empty list gives
    // -1.
    g_currentTextureFormat = g_textureFormatCount > 0 ? std::min(g_requestedTextureFormat, g_textureFormatCount - 1) : -1;
  }
  g_textureSettings.pixelFormatIndex = g_currentTextureFormat;

  // Viewports and materials were made for the released device, so each group found makes them
  // again before the states are applied.
  for (std::size_t group = 0; group < GroupCount(); ++group) {
    CSceneStuff* stuff = Find(static_cast<int>(group));
    if (!stuff) continue;
    result = stuff->ReloadViewports();
    if (Failed(result)) return Chain(result, "Viewports Reloading failed");
    result = stuff->ReloadMaterials(keepTextureFormat_ != 0);
    if (Failed(result)) return Chain(result, "Materials Reloading failed");
  }
  return ApplyStates();
}

// The Z-buffer is optional: every failure here is traced and the engine goes on without.
CD3DResult ID3DRender::InitZBuffer(DWORD width, DWORD height) {
  // The capabilities are taken from the kind of device in use; a depth mask of zero means it has
  // no Z-buffer at all.
  const D3DDEVICEDESC& description = HardwareDevice() ? current_.device->hardwareDesc : current_.device->emulationDesc;
  const DWORD memory = HardwareDevice() ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
  if (description.dwDeviceZBufferBitDepth == 0) {
    TraceMessage("Device doesn't support Z-buffer\n");
    return CD3DResult();
  }
  ZFormatSearch search;
  direct3D_->EnumZBufferFormats(current_.device->guid, &PickZFormat, &search);
  if (!search.any) {
    TraceMessage("Device doesn't support requested Z-buffer format\n");
    return CD3DResult();
  }
  TraceMessage("InitRender ZBufferBitDepth=%d\n", static_cast<int>(search.found.dwRGBBitCount));
  DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT);
  desc.ddpfPixelFormat = search.found;
  desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | memory;
  desc.dwWidth = width;
  desc.dwHeight = height;
  if (FAILED(directDraw_->CreateSurface(&desc, &zBuffer_, nullptr))) {
    TraceMessage("Z-Buffer creation failed. We may be able to continue without a Z-buffer\n");
    ReleaseAndClear(zBuffer_);
    return CD3DResult();
  }
  // A Z-buffer that cannot be attached is of no use, so it is released; ReleaseRender then finds a
  // null pointer and skips the detaching.
  if (FAILED(renderSurface_->AddAttachedSurface(zBuffer_))) {
    TraceMessage("Z-Surface attaching failed. We may be able to continue without a Z-buffer\n");
    ReleaseAndClear(zBuffer_);
  }
  return CD3DResult();
}

// Goes roughly backwards through InitRender: the device before the surfaces it draws to, and the
// Z-buffer detached while both surfaces still exist. Null members are skipped, so it also serves
// after a half-finished InitRender or a second call.
CD3DResult ID3DRender::ReleaseRender() {
  ReleaseDC();
  ReleaseAndClear(device_);
  if (zBuffer_ && renderSurface_) renderSurface_->DeleteAttachedSurface(0, zBuffer_);
  ReleaseAndClear(zBuffer_);
  ReleaseAndClear(renderSurface_);
  return CD3DResult();
}

// The groups go while the device still exists, and the choices are cleared only after ReleaseAll,
// which reads current_.fullscreen.
void ID3DRender::Destroy() {
  FiniAllGroups();
  ClearGroups();
  ReleaseAll();
  FiniDrvMgr();
  CloseForwardReceiver();
  current_ = RenderChoice();
  windowedChoice_ = RenderChoice();
  fullscreenChoice_ = RenderChoice();
  g_renderLastError = CD3DResult();
}

// The Z-buffer is left out of the test, since the engine runs without one.
int ID3DRender::IsValid() {
  return current_.driver && current_.device && current_.mode && directDraw_ && direct3D_ && primary_ &&
                 renderSurface_
             ? 1
             : 0;
}

int ID3DRender::IsPalettized() {
  return current_.mode && IsPalettizedFormat(&current_.mode->desc.ddpfPixelFormat) ? 1 : 0;
}

// The pointer belongs to g_renderLastError.text, so the next Report may invalidate it; copy the
// text to keep it.
const char* ID3DRender::GetLastErrorText() { return g_renderLastError.text.c_str(); }
