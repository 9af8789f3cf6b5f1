// A material of a group: the device material made from a CMtl record's colours,
// transparency, self-illumination and specular power, with the texture of its picture, or
// the white default material.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Render/Direct3D/d3d_result.h"
#include "Render/Direct3D/d3d_texture.h"
#include "gfx/d3d.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

// The outcome of the last material operation.
extern CD3DResult g_materialResult;

class CD3DMaterial {
 public:
  CD3DMaterial();
  CD3DMaterial(const CD3DMaterial&) = delete;
  CD3DMaterial& operator=(const CD3DMaterial&) = delete;
  ~CD3DMaterial() { Release(); }

  // Makes the device material and takes its handle (0 is an error).
  CD3DResult InitEmpty(IDirect3DDevice3* device);
  // Fills it from the record of `table`, or as the default material for index 255. A
  // picture that cannot be loaded leaves the material drawn without it.
  CD3DResult Init(IDirect3DDevice3* device, int index, const CMtl* record, CDskTbl* table);
  // After a device change: the handle again and the material contents on the device; the
  // texture is loaded again unless keep is set.
  CD3DResult Reload(IDirect3DDevice3* device, bool keep);
  // The texture's frame and lost surfaces; code 0 without a texture.
  CD3DResult SetFrame(int frame);
  CD3DResult Restore();
  void Release();

  std::string name;
  int index = -1;
  D3DMATERIAL material;
  // What the device uses while the texture is drawn: white diffuse and ambient.
  D3DMATERIAL texturedMaterial;
  IDirect3DMaterial3* materialObject = nullptr;
  std::unique_ptr<CD3DTexture> texture;
  D3DMATERIALHANDLE handle = 0;
  CDskTbl* table = nullptr;
  bool selfIlluminated = false;
  bool background = false;
  bool alpha = false;
  bool reflective = false;
};

// The default material's index.
constexpr int kDefaultMaterialIndex = 255;
