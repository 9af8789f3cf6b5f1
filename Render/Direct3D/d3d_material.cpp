/*
 * Turns a CMtl record into the D3DMATERIAL contents the device draws with, and keeps the device
 * object, its handle and its texture together. InitEmpty comes first, since it creates the device
 * object that Init then fills and uploads to. After a device change Reload takes a new handle and
 * uploads the stored contents again. The operations that return a result also leave it in
 * g_materialResult, so a later call overwrites what an earlier one reported.
 */
#include "Render/Direct3D/d3d_material.h"

#include <cstring>

#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/texture_source.h"
#include "vxq/dsk_table.h"

CD3DResult g_materialResult;

namespace {

// Direct3D reads dwSize to know the structure's layout, so it is set even in a material that is
// otherwise all zero.
D3DMATERIAL EmptyMaterial() {
  D3DMATERIAL m;
  std::memset(&m, 0, sizeof m);
  m.dwSize = sizeof m;
  return m;
}

// Maps 0..255 channels to 0..1, so 51 becomes 0.2; the alpha passed in is already in that range.
D3DCOLORVALUE Colour(const color& c, float a) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, a}; }

}  // namespace

CD3DMaterial::CD3DMaterial() : material(EmptyMaterial()), texturedMaterial(EmptyMaterial()) {}

CD3DResult CD3DMaterial::InitEmpty(IDirect3DDevice3* device) {
  Release();
  if (!device) return g_materialResult = CD3DResult::Caused(kRenderNotInitialized);
  IDirect3D3* direct3D = nullptr;
  g_materialResult = CD3DResult::Caused(device->GetDirect3D(&direct3D));
  if (Failed(g_materialResult)) return g_materialResult;
  g_materialResult = CD3DResult::Caused(direct3D->CreateMaterial(&materialObject, nullptr));
  // GetDirect3D added a reference, which is dropped here before the creation result is looked at,
  // so neither outcome leaks it.
  direct3D->Release();
  if (Failed(g_materialResult)) return g_materialResult;
  g_materialResult = CD3DResult::Caused(materialObject->GetHandle(device, &handle));
  if (Failed(g_materialResult)) return g_materialResult;
  if (handle == 0) return g_materialResult = Own("Invalid Material Handle");
  return g_materialResult;
}

CD3DResult CD3DMaterial::Init(IDirect3DDevice3* device, int materialIndex, const CMtl* record, CDskTbl* scene) {
  index = materialIndex;
  material = EmptyMaterial();
  if (materialIndex == kDefaultMaterialIndex) {
    name = "$DEFAULT$";
    material.dcvDiffuse = material.dcvAmbient = material.dcvSpecular = {1, 1, 1, 1};
    material.dwRampSize = 16;
  } else {
    if (!record) return g_materialResult = Own("Invalid material sourse");
    table = scene;
    name.assign(record->name, strnlen(record->name, sizeof record->name));
    selfIlluminated = record->self != 0;
    alpha = (record->flags & mtlflag::alpha) != 0;
    background = (record->flags & mtlflag::background) != 0;
    reflective = (record->flags & mtlflag::reflective) != 0;
    texture.reset();
    // The entry number is read as signed, so 0 and values from 0x8000 up mean no picture. Pictures
    // only one pixel wide or high get no texture either.
    if ((record->flags & mtlflag::textured) && static_cast<std::int16_t>(record->pixelEntry) > 0 &&
        record->width > 1 && record->height > 1) {
      texture = std::make_unique<CD3DTexture>();
      texture->mipMapped = g_textureSettings.mipMapping && !background && !alpha;
      texture->managed = g_textureSettings.autoManagement && !background;
      // The table goes to the loading callbacks through this global because Load has no argument
      // for it; it has to be set before each load.
      g_textureTable = table;
      g_materialResult = texture->Load(device, materialIndex, GetMaterialImageInfo, GetMaterialPalette,
                                       FillTextureSurface);
      if (Failed(g_materialResult)) Warn(g_materialResult, ("Can't Load texture " + name).c_str());
      material.hTexture = texture->GetHandle(device);
    }
    // Transparency is a percentage: 25 gives an opacity of 0.75.
    const float opacity = 1.0f - record->transparency * 0.01f;
    material.dcvDiffuse = Colour(record->diffuse, opacity);
    material.dcvAmbient = Colour(record->ambient, opacity);
    material.dcvSpecular = Colour(record->specular, 0);
    const float self = record->self / 255.0f;
    // The glow is the diffuse colour scaled by self: self 51 is 0.2, so a diffuse red of 0.5 emits
    // 0.1.
    material.dcvEmissive = {self * material.dcvDiffuse.r, self * material.dcvDiffuse.g, self * material.dcvDiffuse.b, 0};
    if (background) {
      material.dvPower = 0;
      material.dwRampSize = 1;
    } else {
      material.dvPower = record->power / 255.0f * 200.0f;
      const D3DCOLORVALUE& s = material.dcvSpecular;
      // A specular colour below 0.2 in all three channels switches the highlight off. Otherwise
      // the power is at least 5: a record power of 3 scales to about 2.35 and is raised.
      if (s.r < 0.2f && s.g < 0.2f && s.b < 0.2f) {
        material.dvPower = 0;
      } else if (material.dvPower < 5.0f) {
        material.dvPower = 5.0f;
      }
      material.dwRampSize = 16;
    }
    if (texture) {
      // The copy keeps the opacity, specular and texture handle. Its diffuse is white, so
      // self-illumination becomes a plain grey of strength self.
      texturedMaterial = material;
      texturedMaterial.dcvDiffuse.r = texturedMaterial.dcvDiffuse.g = texturedMaterial.dcvDiffuse.b = 1.0f;
      texturedMaterial.dcvAmbient.r = texturedMaterial.dcvAmbient.g = texturedMaterial.dcvAmbient.b = 1.0f;
      texturedMaterial.dcvEmissive = {self, self, self, 0};
    }
  }
  if (!materialObject) return g_materialResult = CD3DResult::Caused(kRenderNotInitialized);
  return g_materialResult = CD3DResult::Caused(materialObject->SetMaterial(&material));
}

// The handle is fetched again even with keep set, because it belongs to one device. Without keep
// the texture settings are read anew, so changed options take effect here. A failed texture load
// ends the call, whereas Init only warns.
CD3DResult CD3DMaterial::Reload(IDirect3DDevice3* device, bool keep) {
  if (!materialObject) return g_materialResult = CD3DResult::Caused(0);
  g_materialResult = CD3DResult::Caused(materialObject->GetHandle(device, &handle));
  if (Failed(g_materialResult)) return g_materialResult;
  if (texture) {
    if (!keep) {
      texture->mipMapped = g_textureSettings.mipMapping && !background && !alpha;
      texture->managed = g_textureSettings.autoManagement && !background;
      g_textureTable = table;
      g_materialResult = texture->Reload(device);
      if (Failed(g_materialResult)) return g_materialResult;
    }
    material.hTexture = texture->GetHandle(device);
  }
  return g_materialResult = CD3DResult::Caused(materialObject->SetMaterial(&material));
}

CD3DResult CD3DMaterial::SetFrame(int frame) {
  return g_materialResult = texture ? texture->SetFrame(frame) : CD3DResult::Caused(0);
}

CD3DResult CD3DMaterial::Restore() { return g_materialResult = texture ? texture->Restore() : CD3DResult::Caused(0); }

// Pointers and handle are cleared, so a second call finds nothing to free. The colour contents,
// index and flags stay as they were.
void CD3DMaterial::Release() {
  if (materialObject) materialObject->Release();
  materialObject = nullptr;
  texture.reset();
  handle = 0;
  name.clear();
}
