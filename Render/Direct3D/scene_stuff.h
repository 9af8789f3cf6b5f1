// The scene content of one group (one port of the host): what the render object builds
// from the port's scene table and the operations it hands to it.
#pragma once

#include <cstdint>

#include "Render/Direct3D/d3d_result.h"
#include "vxq/render.h"

// Every content operation returns its outcome {code, text}. Until the content is built
// by the engine, they answer "Action not supported"; ending the content has nothing to
// release.
class CSceneStuff {
 public:
  CSceneStuff() = default;
  CSceneStuff(const CSceneStuff&) = delete;
  CSceneStuff& operator=(const CSceneStuff&) = delete;

  CD3DResult InitTransforms();
  CD3DResult SetViewTransform(matrix* view);
  CD3DResult SetWorldTransform(matrix* world);
  CD3DResult SetProjTransform(matrix* projection);
  CD3DResult SetProjTransform(float fieldOfView, double nearPlane, double farPlane);
  CD3DResult InitLights(light* records, std::uint16_t count);
  CD3DResult UpdateLight(light* record, std::uint16_t index);
  void FiniLights() {}
  CD3DResult InitMaterials(CMtl* records, std::uint16_t count);
  CD3DResult UpdateMaterial(CMtl* records, std::uint16_t index);
  void FiniMaterials() {}
  CD3DResult SetCurrentMaterial(std::uint16_t material);
  CD3DResult SetMaterialFrame(int frame, std::uint16_t material);
  CD3DResult InitMeshes(object* records, std::uint16_t count);
  CD3DResult UpdateMesh(object* record, std::uint16_t index);
  void FiniMeshes() {}
  CD3DResult InitViewports(CFRect* rects, std::uint16_t count);
  CD3DResult UpdateViewport(CFRect* rect, std::uint16_t index);
  void FiniViewports() {}
  CD3DResult SetBackground(std::uint16_t material);
  CD3DResult SetCurrentViewport(std::uint16_t viewport);
  CD3DResult RenderMesh(std::uint16_t mesh);
  // The steps the engine runs for every group after making or resizing its surfaces.
  CD3DResult ReloadViewports() { return CD3DResult(0); }
  CD3DResult ReloadMaterials() { return CD3DResult(0); }
  // Brings back the textures of the group's materials after their surfaces were lost.
  CD3DResult RestoreTextures() { return CD3DResult(0); }
  // Starts the morph of the mesh named dst towards src over the given seconds.
  CD3DResult Morph(const char* dst, const char* src, float seconds);

  // The group's scene table (not owned).
  CDskTbl* table = nullptr;
};
