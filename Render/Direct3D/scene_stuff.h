// The scene content of one group (one port of the host): what the render object builds
// from the port's scene table and the operations it hands to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Render/Direct3D/d3d_material.h"
#include "Render/Direct3D/d3d_mesh.h"
#include "Render/Direct3D/d3d_result.h"
#include "Render/Direct3D/viewport_rect.h"
#include "gfx/d3d.h"
#include "vxq/render.h"

// What a group's content draws with: the engine's current device and the rectangle of the
// render surface that viewports divide.
class SceneHost {
 public:
  virtual IDirect3DDevice3* SceneDevice() const = 0;
  virtual RECT SceneSurfaceRect() const = 0;

 protected:
  ~SceneHost() = default;
};

// The outcome of the last content operation.
extern CD3DResult g_sceneResult;

// Every content operation returns its outcome {code, text} and leaves it in g_sceneResult.
// Everything is built on the host's device. The Fini operations release the lights and
// viewports the content holds (IRender::FiniGroup and Destroy run them).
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
  void FiniLights();
  CD3DResult InitMaterials(CMtl* records, std::uint16_t count);
  CD3DResult UpdateMaterial(CMtl* records, std::uint16_t index);
  void FiniMaterials();
  CD3DResult SetCurrentMaterial(std::uint16_t material);
  CD3DResult SetMaterialFrame(int frame, std::uint16_t material);
  CD3DResult InitMeshes(object* records, std::uint16_t count);
  CD3DResult UpdateMesh(object* record, std::uint16_t index);
  void FiniMeshes();
  CD3DResult InitViewports(CFRect* rects, std::uint16_t count);
  CD3DResult UpdateViewport(CFRect* rect, std::uint16_t index);
  void FiniViewports();
  CD3DResult SetBackground(std::uint16_t material);
  CD3DResult SetCurrentViewport(std::uint16_t viewport);
  CD3DResult RenderMesh(std::uint16_t mesh);
  // The steps the engine runs for every group after making or resizing its surfaces:
  // the viewports again from the kept rectangles (one covering the surface when there are
  // none).
  CD3DResult ReloadViewports();
  CD3DResult ReloadMaterials(bool keep = false);
  // Brings back the textures of the group's materials after their surfaces were lost.
  CD3DResult RestoreTextures();
  // Starts the morph of the mesh named dst towards src over the given seconds.
  CD3DResult Morph(const char* dst, const char* src, float seconds);
  // Shows in mesh m the blend (1 - t) a + t b of two meshes of its shape.
  CD3DResult BlendMorph(std::uint16_t m, std::uint16_t a, std::uint16_t b, float t);

  // Lights live on the current viewport only.
  CD3DResult AttachLights(int viewport);
  CD3DResult DetachLights(int viewport);

  // The matrices last set, in the device's row-vector form.
  const D3DMATRIX& Projection() const { return projection_; }
  const D3DMATRIX& View() const { return view_; }
  const D3DMATRIX& World() const { return world_; }
  int ViewportCount() const { return static_cast<int>(viewports_.size()); }
  int CurrentViewport() const { return currentViewport_; }
  const MeshList& Meshes() const { return meshes_; }
  // The material of index m (255: the default), or null.
  CD3DMaterial* MaterialAt(std::uint16_t m) const;

  // The group's scene table (not owned).
  CDskTbl* table = nullptr;
  // The engine the content draws with (not owned); none until the group is made.
  SceneHost* host = nullptr;

 private:
  IDirect3DDevice3* Device() const { return host ? host->SceneDevice() : nullptr; }
  CD3DResult SetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX& m);
  CD3DResult DrawMesh(CD3DMesh& mesh);
  void MorphFromKeys(std::uint16_t index);

  MeshList meshes_;

  std::vector<IDirect3DLight*> lights_;
  std::vector<std::unique_ptr<CD3DMaterial>> materials_;
  std::unique_ptr<CD3DMaterial> defaultMaterial_;
  int backgroundMaterial_ = -1;
  std::vector<IDirect3DViewport3*> viewports_;
  CFRect slots_[kMaxViewports]{};
  int currentViewport_ = -1;
  D3DMATRIX projection_{}, view_{}, world_{};
};
