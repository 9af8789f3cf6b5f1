// The group part of a render object: the array of scene contents indexed by group, and
// the per-group operations, each handed to the group's content. `Stuff` is the content
// class (CSceneStuff in the plug-in): its operations return a CResult-like {code, text}.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Render/Direct3D/d3d_result.h"
#include "platform/heap.h"
#include "vxq/render.h"

template <typename Stuff>
class RenderGroups : public IRender {
 public:
  // Ends the old content of the group, then makes an empty one that keeps the table.
  // 0, or (with the last error set) invalid parameters for a negative group and out of
  // memory when the array cannot grow.
  long InitGroup(int group, CDskTbl* table) override {
    FiniGroup(group);
    if (group < 0) return Fail(kRenderInvalidParameters);
    const bool made = TryAllocating([&] {
      if (static_cast<std::size_t>(group) >= groups_.size()) groups_.resize(static_cast<std::size_t>(group) + 1);
      groups_[group] = std::make_unique<Stuff>();
    });
    if (!made) return Fail(kRenderOutOfMemory);
    groups_[group]->table = table;
    return 0;
  }
  // Ends the group's content (meshes, lights, materials, viewports) and deletes it; a
  // group that does not exist is left alone.
  void FiniGroup(int group) override {
    Stuff* stuff = Find(group);
    if (!stuff) return;
    stuff->FiniMeshes();
    stuff->FiniLights();
    stuff->FiniMaterials();
    stuff->FiniViewports();
    groups_[group].reset();
  }

  long InitTransforms(int group) override {
    return Forward(group, [](Stuff& s) { return s.InitTransforms(); });
  }
  long SetViewTransform(int group, matrix* view) override {
    return Forward(group, [&](Stuff& s) { return s.SetViewTransform(view); });
  }
  long SetWorldTransform(int group, matrix* world) override {
    return Forward(group, [&](Stuff& s) { return s.SetWorldTransform(world); });
  }
  long SetProjTransform(int group, matrix* projection) override {
    return Forward(group, [&](Stuff& s) { return s.SetProjTransform(projection); });
  }
  long SetProjTransform(int group, float fieldOfView, double nearPlane, double farPlane) override {
    return Forward(group, [&](Stuff& s) { return s.SetProjTransform(fieldOfView, nearPlane, farPlane); });
  }
  long InitLights(int group, light* records, std::uint16_t count) override {
    return Forward(group, [&](Stuff& s) { return s.InitLights(records, count); });
  }
  long UpdateLight(int group, light* record, std::uint16_t index) override {
    return Forward(group, [&](Stuff& s) { return s.UpdateLight(record, index); });
  }
  void FiniLights(int group) override {
    if (Stuff* stuff = Find(group)) stuff->FiniLights();
  }
  long InitMaterials(int group, CMtl* records, std::uint16_t count) override {
    return Forward(group, [&](Stuff& s) { return s.InitMaterials(records, count); });
  }
  long UpdateMaterial(int group, CMtl* records, std::uint16_t index) override {
    return Forward(group, [&](Stuff& s) { return s.UpdateMaterial(records, index); });
  }
  void FiniMaterials(int group) override {
    if (Stuff* stuff = Find(group)) stuff->FiniMaterials();
  }
  long SetCurrentMaterial(int group, std::uint16_t material) override {
    return Forward(group, [&](Stuff& s) { return s.SetCurrentMaterial(material); });
  }
  long SetMaterialFrame(int group, int frame, std::uint16_t material) override {
    return Forward(group, [&](Stuff& s) { return s.SetMaterialFrame(frame, material); });
  }
  long InitMeshes(int group, object* records, std::uint16_t count) override {
    return Forward(group, [&](Stuff& s) { return s.InitMeshes(records, count); });
  }
  long UpdateMesh(int group, object* record, std::uint16_t index) override {
    return Forward(group, [&](Stuff& s) { return s.UpdateMesh(record, index); });
  }
  void FiniMeshes(int group) override {
    if (Stuff* stuff = Find(group)) stuff->FiniMeshes();
  }
  long InitViewports(int group, CFRect* rects, std::uint16_t count) override {
    return Forward(group, [&](Stuff& s) { return s.InitViewports(rects, count); });
  }
  long UpdateViewport(int group, CFRect* rect, std::uint16_t index) override {
    return Forward(group, [&](Stuff& s) { return s.UpdateViewport(rect, index); });
  }
  void FiniViewports(int group) override {
    if (Stuff* stuff = Find(group)) stuff->FiniViewports();
  }
  long SetBackground(int group, std::uint16_t material) override {
    return Forward(group, [&](Stuff& s) { return s.SetBackground(material); });
  }
  long SetCurrentViewport(int group, std::uint16_t viewport) override {
    return Forward(group, [&](Stuff& s) { return s.SetCurrentViewport(viewport); });
  }
  long RenderMesh(int group, std::uint16_t mesh) override {
    return Forward(group, [&](Stuff& s) { return s.RenderMesh(mesh); });
  }

  // The group array's length and an entry (null for none).
  std::size_t GroupCount() const { return groups_.size(); }
  Stuff* Find(int group) const {
    if (group < 0 || static_cast<std::size_t>(group) >= groups_.size()) return nullptr;
    return groups_[group].get();
  }

 protected:
  // Ends every group, as the device's end does.
  void FiniAllGroups() {
    for (std::size_t group = 0; group < groups_.size(); ++group) FiniGroup(static_cast<int>(group));
  }
  void ClearGroups() { groups_.clear(); }

 private:
  // Sets the last error to a code of the system with its cause text; returns the code.
  static long Fail(long status) {
    g_renderLastError = CD3DResult(static_cast<std::int32_t>(status));
    return status;
  }

  // Runs op on the group's content and leaves its outcome in the last error. A group
  // that was never made answers "called function without proper initialization".
  template <typename Op>
  long Forward(int group, Op op) {
    Stuff* stuff = Find(group);
    if (!stuff) return Fail(kRenderNotInitialized);
    const auto result = op(*stuff);
    g_renderLastError.code = result.code;
    g_renderLastError.text = result.text;
    return result.code;
  }

  std::vector<std::unique_ptr<Stuff>> groups_;
};
