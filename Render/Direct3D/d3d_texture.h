// The picture of a textured material: one surface per animation frame, made from the scene
// table's image through three callbacks, in the current texture format and a size the
// device and the video-memory budget allow, with mip levels, and the surface the device
// draws from (the frame surface itself when the texture is managed or the device is
// software, else a video copy into which the current frame is loaded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Render/Direct3D/d3d_result.h"
#include "gfx/d3d.h"

class CD3DTexture {
 public:
  using InfoCallback = int (*)(int material, std::string& name, int& width, int& height, int& bitsPerPixel,
                               int& frames);
  using PaletteCallback = int (*)(int material, PALETTEENTRY* out);
  using FillCallback = int (*)(int material, int frame, IDirectDrawSurface4* surface);

  CD3DTexture() = default;
  CD3DTexture(const CD3DTexture&) = delete;
  CD3DTexture& operator=(const CD3DTexture&) = delete;
  ~CD3DTexture() { Free(); }

  CD3DResult Load(IDirect3DDevice3* device, int material, InfoCallback info, PaletteCallback palette,
                  FillCallback fill);
  // Load again from the callbacks of the last load.
  CD3DResult Reload(IDirect3DDevice3* device);
  // The device's handle of the texture: 1 for a managed texture, 0 without surfaces.
  std::uint32_t GetHandle(IDirect3DDevice3* device);
  // Brings back a lost video surface and loads the current frame into it.
  CD3DResult Restore();
  // Shows frame f (modulo the frame count, counted from the end when negative).
  CD3DResult SetFrame(int f);
  void Free();

  CD3DResult CreateDeviceSurface();
  CD3DResult LoadDeviceSurface();
  // Resizes `surface` to width x height (a new surface replaces it).
  CD3DResult FitSurface(IDirect3DDevice3* device, int width, int height, IDirectDrawSurface4*& surface);
  // Fills the mip level attached to `level` from it; DDERR_NOTFOUND after the last level.
  CD3DResult BuildNextMipLevel(IDirectDrawSurface4* level, IDirectDrawSurface4*& next);

  std::string name;
  IDirectDrawSurface4* systemSurface = nullptr;  // one of frames, not an own reference
  IDirectDrawSurface4* deviceSurface = nullptr;
  IDirect3DTexture2* textureInterface = nullptr;
  std::uint32_t handle = 0;
  int width = 256, height = 256;
  bool mipMapped = false;
  bool managed = true;
  int materialIndex = -1;
  int frameCount = 0;
  int currentFrame = 0;
  InfoCallback infoCallback = nullptr;
  PaletteCallback paletteCallback = nullptr;
  FillCallback fillCallback = nullptr;
  std::vector<IDirectDrawSurface4*> frames;
};
