// The three settings records that decide how the device draws: render states, texture
// states, and fog, ambient light and background. They live from the plug-in's load to its
// unload, start from their defaults in every run and are never stored. Colours are
// 0x00BBGGRR (red in the low byte); every field is 32 bits.
#pragma once

#include <cstdint>

#include "Render/Direct3D/d3d_result.h"
#include "gfx/d3d.h"

class CRenderSettings {
 public:
  CRenderSettings() { SetDefaults(); }
  void SetDefaults();
  // Sets Z enable, Z write, specular, dither, antialias (the device's best antialias mode
  // when on), shade and fill mode, stopping at the first failure: its code with the cause.
  CD3DResult Apply(IDirect3DDevice3* device) const;

  std::uint32_t shadeMode;   // D3DSHADEMODE: 1 flat, 2 Gouraud, 3 Phong
  std::uint32_t fillMode;    // D3DFILLMODE: 1 point, 2 wireframe, 3 solid
  std::uint32_t antialias;
  std::uint32_t zBuffer;     // also read by mesh drawing
  std::uint32_t textures;    // materials use their textures only when set
  std::uint32_t dither;
  std::uint32_t specular;
  std::uint32_t sendToExternalTarget;  // finished frames go to the outside frame receiver
  std::uint32_t order;       // 0 back to front, 1 front to back
  std::uint32_t renderOff;   // meshes are not drawn
};

class CTextureSettings {
 public:
  // The pixel-format index starts as -1 (none); SetDefaults takes the requested format.
  CTextureSettings() {
    SetDefaults();
    pixelFormatIndex = -1;
  }
  void SetDefaults();
  // Sets perspective correction, magnify and reduce filter (stopping at the first failure),
  // then chooses the texture format from the index and copies force 256 x 256.
  CD3DResult Apply(IDirect3DDevice3* device) const;

  std::uint32_t magnifyFilter;  // D3DTEXTUREFILTER: 1 nearest, 2 linear
  std::uint32_t reduceFilter;   // 1 nearest ... 6 linear-mip-linear
  std::uint32_t mipMapping;
  std::uint32_t perspectiveCorrect;
  std::uint32_t colorKey;       // shown and edited by the options; nothing draws with it
  std::uint32_t alphaBlend;
  std::uint32_t force256;       // every texture 256 x 256
  std::uint32_t autoManagement;
  std::int32_t pixelFormatIndex;  // into the texture formats; -1 none
  std::uint32_t changed;        // textures must be reloaded at the next settings step
};

class CEnvironmentSettings {
 public:
  CEnvironmentSettings() { SetDefaults(); }
  void SetDefaults();
  // Sets fog enable, the fog colour and light states when fog is on (fog mode none when
  // off), and the ambient light (black when disabled), stopping at the first failure.
  CD3DResult Apply(IDirect3DDevice3* device) const;

  std::uint32_t ambientColor;
  std::uint32_t fogColor;
  std::uint32_t backgroundColor;
  std::uint32_t fogMode;  // D3DFOGMODE: 1 exponential, 3 linear
  float fogStart;
  float fogEnd;
  float fogDensity;       // 0.0 to 1.0
  std::uint32_t fogEnable;
  std::uint32_t ambientEnable;
  std::uint32_t solidBackground;  // viewports are cleared with the background colour
};

extern CRenderSettings g_renderSettings;
extern CTextureSettings g_textureSettings;
extern CEnvironmentSettings g_environmentSettings;
