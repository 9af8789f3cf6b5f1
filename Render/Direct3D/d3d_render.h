// The render plug-in's render object: a bus stream that keeps the scene content of every
// group (port) of the host, and the Direct3D engine that draws it on the host's view
// window or on a full-screen display.
#pragma once

#include <string>

#include "Render/Direct3D/driver_manager.h"
#include "Render/Direct3D/render_groups.h"
#include "Render/Direct3D/scene_stuff.h"
#include "gfx/d3d.h"

// What the engine shows with: a driver, a device and a mode of the driver manager, and
// whether the display is taken over (full screen) or shared (a window).
struct RenderChoice {
  CDriverInfo* driver = nullptr;
  CDeviceInfo* device = nullptr;
  CModeInfo* mode = nullptr;
  int fullscreen = 0;
};

class ID3DRender final : public RenderGroups<CSceneStuff>, public SceneHost {
 public:
  ID3DRender() = default;
  ID3DRender(const ID3DRender&) = delete;
  ID3DRender& operator=(const ID3DRender&) = delete;

  // Bus stream: the name the bus registered the stream under, the keyboard switches of the
  // render settings and the RENDER messages.
  int init(const char* name, HWND owner) override;
  int close() override { return 0; }
  int systemMessage(MSG* msg) override;
  int onMessage() override;
  int onCycle() override { return 0; }

  long Create(HWND mainWindow, HWND viewWindow, int fullscreen, std::uint32_t width, std::uint32_t height,
              std::uint32_t bitsPerPixel) override;
  void Destroy() override;
  long Restore() override;
  long Blit() override;
  long ClearRender() override;
  long GetDC(HDC& out) override;
  void ReleaseDC() override;
  long SetPalette(color* entries) override;
  long SetPalette(PALETTEENTRY* entries) override;
  long RealizePalette() override;
  long FlipToGDI(int toGdi) override;
  long FlipToFullscreen(int fullscreen) override;
  long GetModeInfo(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bitsPerPixel) override;
  long GetFullModeInfo(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bitsPerPixel) override;
  long OnMove() override;
  long OnResize() override;
  int IsValid() override;
  int IsFullscreen() override { return current_.fullscreen; }
  int IsPalettized() override;
  int GetOrder() override;
  long SetRenderDefaults() override;

  // Frame operations.
  long BeginRender() override;
  long EndRender() override;
  long ClearCurrentViewport(int target, int zbuffer) override;
  long GetCurrentViewport(CRect* out) override;
  long SetAmbientColor(color ambient) override;
  long SetRenderState(TRenderState state, std::uint32_t value) override;
  long IsBoxInView(CBox* box, int* inView) override;
  long GetZValue(CPoint* point, std::uint32_t* value) override;
  TERRAIN_StripCallback GetDrawStripCallback() override { return &DrawStripCallback; }
  TERRAIN_BoxCallback GetBoxInViewCallback() override { return &BoxInViewCallback; }
  // The callbacks draw with the plug-in's render object; without a device they answer 0.
  static int DrawStripCallback(const TERRAIN_Strip* strip);
  static int BoxInViewCallback(const TERRAIN_StripBox* box);

  const char* GetLastErrorText() override;

  // A new group's content draws with this engine's device on its render surface.
  long InitGroup(int group, CDskTbl* table) override {
    const long result = RenderGroups<CSceneStuff>::InitGroup(group, table);
    if (CSceneStuff* stuff = Find(group)) stuff->host = this;
    return result;
  }
  IDirect3DDevice3* SceneDevice() const override { return device_; }
  RECT SceneSurfaceRect() const override { return current_.fullscreen ? renderRect_ : clientRect_; }
  // The options sheet: the Devices page alone, or all four pages.
  long CallSetup() override;
  long CallProperties() override;
  // Shows the sheet with page 1 Devices, 2 Render, 3 Texture, 4 Environment, any other
  // value all four. OK re-initialises for a changed device or mode, else applies the records.
  long ShowRenderOptions(int pages);

  // The video-memory box.
  void ShowMemoryInfo();

  // Engine steps; each returns its outcome {code, text}.
  CD3DResult InitAll();
  CD3DResult ReleaseAll();
  CD3DResult InitInterfaces();
  CD3DResult ReleaseInterfaces();
  CD3DResult SetDisplayMode();
  CD3DResult InitPrimary(PALETTEENTRY* entries);
  CD3DResult InitPalette(PALETTEENTRY* entries);
  CD3DResult ReleasePrimary();
  CD3DResult InitRender();
  CD3DResult ReleaseRender();
  CD3DResult ApplyStates();
  CD3DResult ChangeDriver(const GUID* driverGuid, CDeviceInfo* device, CModeInfo* mode, int fullscreen);
  CD3DResult ChangeDevice(const GUID* deviceGuid, CModeInfo* mode, int fullscreen);
  CD3DResult ChangeMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                        std::uint32_t refreshRate, int fullscreen);
  RECT GetScreenRect() const;

  // Makes a choice the current one without touching the surfaces; the steps above then
  // build on it.
  void TakeChoice(const RenderChoice& choice) { current_ = choice; }

  // Read access for the options sheet and tests.
  const RenderChoice& CurrentChoice() const { return current_; }
  const RenderChoice& WindowedChoice() const { return windowedChoice_; }
  const RenderChoice& FullscreenChoice() const { return fullscreenChoice_; }
  IDirectDraw4* DirectDraw() const { return directDraw_; }
  IDirect3D3* Direct3D() const { return direct3D_; }
  IDirectDrawSurface4* PrimarySurface() const { return primary_; }
  IDirectDrawSurface4* RenderSurface() const { return renderSurface_; }
  IDirectDrawSurface4* ZBuffer() const { return zBuffer_; }
  IDirect3DDevice3* Device() const { return device_; }
  IDirectDrawPalette* Palette() const { return palette_; }
  const RECT& ScreenRect() const { return screenRect_; }
  const RECT& RenderRect() const { return renderRect_; }

  // Empty until the bus registers the stream.
  std::string streamName;

 private:
  // Stores a step's outcome as the last error and returns its code.
  static long Report(const CD3DResult& result);
  bool HardwareDevice() const;
  CD3DResult InitZBuffer(DWORD width, DWORD height);
  CD3DResult HandOverFrame();
  CD3DResult OpenForwardTarget();
  // The re-initialisation of an old choice after a failed change: display mode, primary
  // and render surfaces, stopping at the first failure.
  CD3DResult ReinitDisplay();
  RenderChoice& ChoiceOf(int fullscreen) { return fullscreen ? fullscreenChoice_ : windowedChoice_; }

  IDirectDraw4* directDraw_ = nullptr;
  IDirect3D3* direct3D_ = nullptr;
  IDirect3DDevice3* device_ = nullptr;
  IDirectDrawSurface4* primary_ = nullptr;
  IDirectDrawSurface4* renderSurface_ = nullptr;
  IDirectDrawSurface4* zBuffer_ = nullptr;
  IDirectDrawClipper* clipper_ = nullptr;
  IDirectDrawPalette* palette_ = nullptr;
  HWND mainWindow_ = nullptr;
  HWND viewWindow_ = nullptr;
  RECT screenRect_{};
  RECT renderRect_{};
  RECT clientRect_{};
  PALETTEENTRY systemPalette_[256]{};
  PALETTEENTRY workPalette_[256]{};
  RenderChoice windowedChoice_;
  RenderChoice fullscreenChoice_;
  RenderChoice current_;
  int keepTextureFormat_ = 0;
  HDC dc_ = nullptr;
};

// The plug-in's single render object, which the strip callbacks draw with. The host ends it
// with Destroy before unloading the plug-in; nothing is released at exit, when the graphics
// layer may already be gone.
ID3DRender& PluginRender();

// A device that is not hardware draws with linear reduction, no mip-maps and no alpha blending.
void LimitTexturesForSoftware();
