#include "Render/Direct3D/scene_stuff.h"

namespace {

CD3DResult NotSupported() { return CD3DResult(static_cast<std::int32_t>(kRenderNotSupported)); }

}  // namespace

CD3DResult CSceneStuff::InitTransforms() { return NotSupported(); }
CD3DResult CSceneStuff::SetViewTransform(matrix*) { return NotSupported(); }
CD3DResult CSceneStuff::SetWorldTransform(matrix*) { return NotSupported(); }
CD3DResult CSceneStuff::SetProjTransform(matrix*) { return NotSupported(); }
CD3DResult CSceneStuff::SetProjTransform(float, double, double) { return NotSupported(); }
CD3DResult CSceneStuff::InitLights(light*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::UpdateLight(light*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::InitMaterials(CMtl*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::UpdateMaterial(CMtl*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::SetCurrentMaterial(std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::SetMaterialFrame(int, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::InitMeshes(object*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::UpdateMesh(object*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::InitViewports(CFRect*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::UpdateViewport(CFRect*, std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::SetBackground(std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::SetCurrentViewport(std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::RenderMesh(std::uint16_t) { return NotSupported(); }
CD3DResult CSceneStuff::Morph(const char*, const char*, float) { return NotSupported(); }
