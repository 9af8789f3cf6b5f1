// The group's materials and meshes: building them from the scene table, choosing the
// material before each run is drawn, drawing the runs, and morphing.
#include <cstring>

#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/scene_matrix.h"
#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/scene_stuff.h"
#include "base/trace.h"
#include "platform/clock.h"
#include "platform/heap.h"

namespace {


// The name may fill its whole array without a closing zero, so the length is bounded by the array
// size.
std::string ObjectName(const object& o) { return std::string(o.name, strnlen(o.name, sizeof o.name)); }

// The vertex limit of the device's draws: its hardware description on a hardware device,
// else its emulation description.
std::uint32_t MaxVertexCount(IDirect3DDevice3* device) {
  // GetCaps reads dwSize to know which structure it was handed, so both sizes are set before the
  // call. Without a device, or when the call fails, the limit is 0, and that value is what the
  // mesh builder receives.
  D3DDEVICEDESC hardware{}, emulation{};
  hardware.dwSize = emulation.dwSize = sizeof(D3DDEVICEDESC);
  if (!device || device->GetCaps(&hardware, &emulation) != 0) return 0;
  return hardware.dcmColorModel != 0 ? hardware.dwMaxVertexCount : emulation.dwMaxVertexCount;
}

// WORLD x VIEW and WORLD x VIEW x PROJECTION as the device holds them, for reflection mapping.
CD3DResult ReflectionTransforms(IDirect3DDevice3* device, D3DMATRIX& worldView, D3DMATRIX& worldViewProjection) {
  D3DMATRIX view{}, world{}, projection{};
  HRESULT code = device->GetTransform(D3DTRANSFORMSTATE_VIEW, &view);
  if (code == 0) code = device->GetTransform(D3DTRANSFORMSTATE_WORLD, &world);
  if (code == 0) code = device->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
  // MultiplyMatrix puts its third argument on the left, so this is world x view, and the next line
  // appends the projection to it. After a failed GetTransform the products are made from zero
  // matrices, so the caller has to test the code before using them.
  MultiplyMatrix(worldView, view, world);
  MultiplyMatrix(worldViewProjection, projection, worldView);
  return CD3DResult::Caused(code);
}

}  // namespace

// Null has two meanings for callers: the index lies outside the list, or the entry was left empty
// by a build that failed. The default material has its own index and is not part of materials_.
CD3DMaterial* CSceneStuff::MaterialAt(std::uint16_t m) const {
  if (m == kDefaultMaterialIndex) return defaultMaterial_.get();
  return m < materials_.size() ? materials_[m].get() : nullptr;
}

// Replaces the whole set. The old materials go first, so a count of 0 simply empties the group and
// leaves the background colour as it was. The records must stand in table order, since material i
// is built from records + i.
CD3DResult CSceneStuff::InitMaterials(CMtl* records, std::uint16_t count) {
  FiniMaterials();
  if (count == 0) return g_sceneResult = CD3DResult::Caused(0);
  IDirect3DDevice3* device = Device();
  if (!device || !records) return g_sceneResult = CD3DResult::Caused(kRenderNotInitialized);
  // The requested format is limited to the last one available: with 4 formats, a request for 6
  // becomes 3. This happens before any material is built, and is skipped when there are no
  // formats.
  if (g_textureFormatCount > 0) g_currentTextureFormat = std::min(g_requestedTextureFormat, g_textureFormatCount - 1);
  bool made = false;
  const bool allocated = TryAllocating([&] {
    defaultMaterial_ = std::make_unique<CD3DMaterial>();
    // An early return leaves made false, which tells a material failure apart from running out of
    // memory; the cause is then taken from g_materialResult. The default material comes first
    // because the drawing methods take its presence as the sign that materials exist.
    if (Failed(defaultMaterial_->InitEmpty(device)) || Failed(defaultMaterial_->Init(device, kDefaultMaterialIndex, nullptr, nullptr))) {
      return;
    }
    materials_.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) {
      auto m = std::make_unique<CD3DMaterial>();
      if (Failed(m->InitEmpty(device)) || Failed(m->Init(device, i, records + i, table))) return;
      materials_[i] = std::move(m);
    }
    made = true;
  });
  if (!allocated) return g_sceneResult = CD3DResult::Caused(kRenderOutOfMemory);
  if (!made) return g_sceneResult = g_materialResult;
  // The last record's diffuse colour becomes the background colour, packed with red in the low
  // byte: r 255, g 128, b 0 gives 0x000080FF.
  const color& last = records[count - 1].diffuse;
  g_environmentSettings.backgroundColor = static_cast<std::uint32_t>(last.r | last.g << 8 | last.b << 16);
  return g_sceneResult = CD3DResult::Caused(0);
}

// Rebuilds one material, and first lengthens the list when the table has grown. records is the
// start of the record array, not the one record, because new neighbours are built from it too.
CD3DResult CSceneStuff::UpdateMaterial(CMtl* records, std::uint16_t index) {
  // An index equal to the current size passes here, since the list may grow to include it below.
  // If it did not grow, the second index test refuses it.
  if (index > materials_.size()) return g_sceneResult = Own("Invalid Material Index");
  IDirect3DDevice3* device = Device();
  if (!device || !records || !table) return g_sceneResult = CD3DResult::Caused(kRenderNotInitialized);
  const std::size_t wanted = table->Records<CMtl>(table->materialEntry).size();
  const bool allocated = TryAllocating([&] {
    const std::size_t old = materials_.size();
    // The list grows but does not shrink. With 3 materials, a table of 5 and index 3, entries 3
    // and 4 are created; 4 is filled in the loop, while 3 is only made empty and gets its record
    // after the loop, where its failure can be reported.
    if (old < wanted) materials_.resize(wanted);
    for (std::size_t i = old; i < materials_.size(); ++i) {
      materials_[i] = std::make_unique<CD3DMaterial>();
      materials_[i]->InitEmpty(device);
      if (i != index) materials_[i]->Init(device, static_cast<int>(i), records + i, table);
    }
    // An entry left empty by a failed build is made now.
    if (index < materials_.size() && !materials_[index]) {
      materials_[index] = std::make_unique<CD3DMaterial>();
      materials_[index]->InitEmpty(device);
    }
  });
  if (!allocated) return g_sceneResult = CD3DResult::Caused(kRenderOutOfMemory);
  if (index >= materials_.size()) return g_sceneResult = Own("Invalid Material Index");
  g_sceneResult = materials_[index]->Init(device, index, records + index, table);
  if (Failed(g_sceneResult)) Chain(g_sceneResult, "Create material failed");
  return g_sceneResult;
}

// The texture is taken off stage 0 first, so the device no longer holds one of the textures about
// to be released. It also works without a device, and then only drops the materials.
void CSceneStuff::FiniMaterials() {
  if (IDirect3DDevice3* device = Device()) {
    device->SetTexture(0, nullptr);
    IDirect3D3* direct3D = nullptr;
    // GetDirect3D adds a reference to the interface, which the Release below gives back.
    if (device->GetDirect3D(&direct3D) == 0 && direct3D) {
      direct3D->EvictManagedTextures();
      direct3D->Release();
    }
  }
  defaultMaterial_.reset();
  materials_.clear();
  backgroundMaterial_ = -1;
}

// Stops at the first material that fails, leaving the later ones as they were. keep is passed on
// to each material, and the trace line reports its opposite.
CD3DResult CSceneStuff::ReloadMaterials(bool keep) {
  IDirect3DDevice3* device = Device();
  for (auto& m : materials_) {
    if (m && Failed(m->Reload(device, keep))) return g_sceneResult = g_materialResult;
  }
  if (defaultMaterial_ && Failed(defaultMaterial_->Reload(device, keep))) return g_sceneResult = g_materialResult;
  // The viewports were given the background material's handle, so the background is set again once
  // the materials have been reloaded.
  if (!viewports_.empty() && backgroundMaterial_ != -1 &&
      Failed(SetBackground(static_cast<std::uint16_t>(backgroundMaterial_)))) {
    return g_sceneResult;
  }
  TraceMessage("Textures were reloaded = %d\n", keep ? 0 : 1);
  return g_sceneResult = CD3DResult::Caused(0);
}

CD3DResult CSceneStuff::RestoreTextures() {
  for (auto& m : materials_) {
    if (m && Failed(m->Restore())) return g_sceneResult = g_materialResult;
  }
  return g_sceneResult = CD3DResult::Caused(0);
}

// Puts all device states for one material in place before a run is drawn. Each state that depends
// on the material is written for opaque and transparent materials alike, so nothing carries over
// from the run before.
CD3DResult CSceneStuff::SetCurrentMaterial(std::uint16_t m) {
  if (!defaultMaterial_) return g_sceneResult = Own("No Materials inited");
  CD3DMaterial* material = MaterialAt(m);
  if (!material) return g_sceneResult = Own("Invalid Material index");
  IDirect3DDevice3* device = Device();
  if (!device) return g_sceneResult = CD3DResult::Caused(kRenderNotInitialized);
  // Alpha just under 1 still counts as opaque: 0.9995 does not blend, 0.99 does. A texture's alpha
  // counts only while the alpha blend setting is on.
  const bool transparent =
      material->material.dcvDiffuse.a < 0.999f || (g_textureSettings.alphaBlend && material->alpha);
  // Blend factors 5 and 6 are Direct3D's source alpha and inverse source alpha, so a pixel with
  // alpha 0.25 takes a quarter of its own colour and three quarters of what lies behind. The alpha
  // test passes values of 8 and above, so nearly invisible pixels are dropped.
  const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
      {D3DRENDERSTATE_ALPHABLENDENABLE, transparent}, {D3DRENDERSTATE_ALPHATESTENABLE, transparent},
      {D3DRENDERSTATE_SRCBLEND, 5},                   {D3DRENDERSTATE_DESTBLEND, 6},
      {D3DRENDERSTATE_ALPHAREF, 8},                   {D3DRENDERSTATE_ALPHAFUNC, 7},
  };
  for (const auto& [state, value] : states) {
    g_sceneResult = CD3DResult::Caused(device->SetRenderState(state, value));
    if (Failed(g_sceneResult)) return g_sceneResult;
  }
  // Self-illuminated materials get no highlights. With the setting off the state is not touched
  // here, so it stays as the render settings left it.
  if (g_renderSettings.specular) {
    g_sceneResult = CD3DResult::Caused(device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, !material->selfIlluminated));
    if (Failed(g_sceneResult)) return g_sceneResult;
  }
  g_sceneResult = CD3DResult::Caused(device->SetLightState(D3DLIGHTSTATE_MATERIAL, material->handle));
  if (Failed(g_sceneResult)) return g_sceneResult;
  // An untextured draw uses the plain material values and clears stage 0; otherwise the texture of
  // the previous run would appear on this one.
  if (!material->texture || !g_renderSettings.textures) {
    g_sceneResult = CD3DResult::Caused(material->materialObject->SetMaterial(&material->material));
    if (Failed(g_sceneResult)) return g_sceneResult;
    return g_sceneResult = CD3DResult::Caused(device->SetTexture(0, nullptr));
  }
  const DWORD reduce = g_textureSettings.reduceFilter;
  // Each call runs only while the code is still 0, so the first failure is the one returned.
  HRESULT code = material->materialObject->SetMaterial(&material->texturedMaterial);
  if (code == 0) code = device->SetTexture(0, material->texture->textureInterface);
  if (code == 0) code = device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  if (code == 0) code = device->SetTextureStageState(0, D3DTSS_ALPHAOP, material->alpha ? D3DTOP_MODULATE : D3DTOP_DISABLE);
  if (code == 0) {
    // Filters 3 to 6 need mip levels. Without them the choice falls back by parity to nearest or
    // linear: 3 and 5 become 1, 4 and 6 become 2, while 1 and 2 stay the same.
    const DWORD filter = g_textureSettings.mipMapping && material->texture->mipMapped ? reduce : 2 - reduce % 2;
    code = device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, filter);
  }
  if (code == 0) code = device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
  return g_sceneResult = CD3DResult::Caused(code);
}

CD3DResult CSceneStuff::SetMaterialFrame(int frame, std::uint16_t m) {
  // The default material has no frames to step through, so this succeeds even before any materials
  // exist.
  if (m == kDefaultMaterialIndex) return g_sceneResult = CD3DResult::Caused(0);
  if (!defaultMaterial_) return g_sceneResult = Own("No Materials inited");
  CD3DMaterial* material = MaterialAt(m);
  if (!material) return g_sceneResult = Own("Invalid Material index");
  return g_sceneResult = material->SetFrame(frame);
}

CD3DResult CSceneStuff::SetBackground(std::uint16_t m) {
  if (!defaultMaterial_) return g_sceneResult = Own("No Materials inited");
  if (viewports_.empty()) return g_sceneResult = Own("No Viewports inited");
  const CD3DMaterial* material = MaterialAt(m);
  if (!material) return g_sceneResult = Own("Invalid Material index");
  if (material->handle == 0) return g_sceneResult = Own("Invalid Material Handle");
  // The choice is remembered before the viewports are told, so ReloadMaterials and ReloadViewports
  // can apply it again even if a viewport refuses it now.
  backgroundMaterial_ = m;
  for (IDirect3DViewport3* v : viewports_) {
    if (!v) continue;
    g_sceneResult = CD3DResult::Caused(v->SetBackground(material->handle));
    if (Failed(g_sceneResult)) return g_sceneResult;
  }
  return g_sceneResult = CD3DResult::Caused(0);
}

// Replaces all meshes. When one fails, those before it remain and its own entry and the later ones
// stay empty, which is why users of meshes_ test the entry as well as the index.
CD3DResult CSceneStuff::InitMeshes(object* records, std::uint16_t count) {
  FiniMeshes();
  if (count == 0) return g_sceneResult = CD3DResult::Caused(0);
  if (!records || !table) return g_sceneResult = CD3DResult::Caused(kRenderNotInitialized);
  const std::uint32_t maxVertices = MaxVertexCount(Device());
  if (!TryResize(meshes_, count)) return g_sceneResult = CD3DResult::Caused(kRenderOutOfMemory);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!TryAllocating([&] { meshes_[i] = std::make_unique<CD3DMesh>(records[i], *table, maxVertices); })) {
      return g_sceneResult = Own(("Can't create Mesh " + ObjectName(records[i])).c_str());
    }
  }
  return g_sceneResult = CD3DResult::Caused(0);
}

// record points to this one mesh's record, whereas UpdateMaterial takes the start of its array.
CD3DResult CSceneStuff::UpdateMesh(object* record, std::uint16_t index) {
  if (index >= meshes_.size()) return g_sceneResult = Own("Invalid Mesh Index");
  if (!record || !table) return g_sceneResult = CD3DResult::Caused(kRenderNotInitialized);
  // The new mesh is built before the old one goes, so a failure keeps the old one.
  if (!TryAllocating([&] { meshes_[index] = std::make_unique<CD3DMesh>(*record, *table, MaxVertexCount(Device())); })) {
    return g_sceneResult = Own(("Can't update Mesh " + ObjectName(*record)).c_str());
  }
  return g_sceneResult = CD3DResult::Caused(0);
}

void CSceneStuff::FiniMeshes() { meshes_.clear(); }

CD3DResult CSceneStuff::BlendMorph(std::uint16_t m, std::uint16_t a, std::uint16_t b, float t) {
  return g_sceneResult = BlendMeshes(meshes_, m, a, b, t);
}

// Starts a timed morph of the mesh named dst towards the one named src; RenderMesh advances it
// frame by frame. With no meshes there is nothing to do and the call succeeds, but a name that is
// null or not found is an error.
CD3DResult CSceneStuff::Morph(const char* dst, const char* src, float seconds) {
  if (meshes_.empty()) return g_sceneResult = CD3DResult::Caused(0);
  std::uint16_t target = kNoIndex, source = kNoIndex;
  for (std::size_t i = 0; i < meshes_.size(); ++i) {
    if (!meshes_[i]) continue;
    // The search does not stop at a match, so when several meshes share a name the last one is
    // used.
    if (dst && meshes_[i]->name == dst) target = static_cast<std::uint16_t>(i);
    if (src && meshes_[i]->name == src) source = static_cast<std::uint16_t>(i);
  }
  if (g_traceLevel > 0) {
    TraceMessage("CSceneStuff::Morph %s(%d)-->%s(%d)\n", dst ? dst : "", target, src ? src : "", source);
  }
  if (target == kNoIndex) return g_sceneResult = Own((std::string("Can't find morph object") + (dst ? dst : "")).c_str());
  if (source == kNoIndex) {
    return g_sceneResult = Own((std::string("Can't find morph src object") + (src ? src : "")).c_str());
  }
  // A new morph starts from the shape now shown; the base vertices keep their own normals
  // and texture coordinates.
  CD3DMesh& mesh = *meshes_[target];
  for (MeshRun& run : mesh.runs) {
    // Runs that have not been morphed have no morph vertices and keep their base positions.
    for (std::size_t i = 0; i < run.morphVertices.size() && i < run.baseVertices.size(); ++i) {
      run.baseVertices[i].x = run.morphVertices[i].x;
      run.baseVertices[i].y = run.morphVertices[i].y;
      run.baseVertices[i].z = run.morphVertices[i].z;
    }
  }
  // A morph already under way is overwritten in place, so one mesh has at most one timed morph at
  // a time.
  if (!mesh.morph && !TryAllocating([&] { mesh.morph = std::make_unique<MorphState>(); })) {
    return g_sceneResult = CD3DResult::Caused(kRenderOutOfMemory);
  }
  *mesh.morph = StartMorph(TimeMs(), seconds, target, source);
  return g_sceneResult = CD3DResult::Caused(0);
}

// Blends the mesh to the shape its morph keys give at the timeline's current frame. Without a
// table, a matching object or keys it leaves the mesh alone, and without a timeline it takes frame
// 0 of 0.
void CSceneStuff::MorphFromKeys(std::uint16_t index) {
  const auto objects = table ? table->Records<object>(table->objectEntry) : std::span<object>{};
  if (index >= objects.size()) return;
  const auto keys = table->Records<morphkey>(objects[index].morphEntry);
  if (keys.empty()) return;
  const auto timelines = table->Records<timeline>(table->timelineEntry);
  const float frame = timelines.empty() ? 0.0f : timelines[0].frame;
  const std::int16_t frames = timelines.empty() ? 0 : timelines[0].frameCount;
  const KeyedBlend blend = KeyedMorphAt(frame, frames, keys);
  BlendMeshes(meshes_, index, blend.from, blend.to, blend.weight);
}

CD3DResult CSceneStuff::RenderMesh(std::uint16_t index) {
  if (index >= meshes_.size() || !meshes_[index]) return g_sceneResult = Own("Invalid Mesh Index");
  CD3DMesh& mesh = *meshes_[index];
  // A timed morph takes precedence over the morph keys; the keys apply again from the first draw
  // after it ends.
  if (mesh.morph) {
    const MorphState state = *mesh.morph;
    const float t = MorphProgress(state, TimeMs());
    BlendMeshes(meshes_, index, static_cast<std::uint16_t>(state.morphingMesh),
                static_cast<std::uint16_t>(state.sourceMesh), t);
    // The state is dropped only after the blend for the finished morph has been made, so the final
    // shape is reached and not skipped.
    if (t >= 1.0f) mesh.morph.reset();
  } else {
    MorphFromKeys(index);
  }
  return DrawMesh(mesh);
}

CD3DResult CSceneStuff::DrawMesh(CD3DMesh& mesh) {
  IDirect3DDevice3* device = Device();
  if (!device) return g_sceneResult = CD3DResult::Caused(kRenderNotInitialized);
  // Flag 8 turns Z off for this mesh, and bits 1 and 2 give its fill mode, where 0 means the
  // device's own. Flags of 10 thus mean points without Z: 10 & 8 is set and (10 >> 1) & 3 is 1.
  const bool noZ = g_renderSettings.zBuffer && (mesh.flags & 8);
  const DWORD fillMode = (mesh.flags >> 1) & 3;
  if (noZ) {
    g_sceneResult = CD3DResult::Caused(device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0));
    if (Failed(g_sceneResult)) return g_sceneResult;
  }
  DWORD oldFill = 0;
  if (fillMode != 0) {
    g_sceneResult = CD3DResult::Caused(device->GetRenderState(D3DRENDERSTATE_FILLMODE, &oldFill));
    if (!Failed(g_sceneResult)) g_sceneResult = CD3DResult::Caused(device->SetRenderState(D3DRENDERSTATE_FILLMODE, fillMode));
    if (Failed(g_sceneResult)) return g_sceneResult;
  }
  DWORD flags = D3DDP_WAIT;
  if (fillMode == 1) flags |= D3DDP_DONOTCLIP;
  // Screen extents are only kept up to date by the device when finished frames go to the outside
  // receiver.
  if (!g_renderSettings.sendToExternalTarget) flags |= D3DDP_DONOTUPDATEEXTENTS;
  D3DMATRIX worldView{}, worldViewProjection{};
  bool haveTransforms = false;
  for (MeshRun& run : mesh.runs) {
    if (run.baseVertices.empty() || run.triangleIndices.empty()) continue;
    if (Failed(SetCurrentMaterial(run.material))) return g_sceneResult;
    const std::vector<MeshVertex>* vertices = run.morphVertices.empty() ? &run.baseVertices : &run.morphVertices;
    const CD3DMaterial* material = run.material != kDefaultMaterial ? MaterialAt(run.material) : nullptr;
    if (material && material->reflective) {
      // The transforms are fetched at the first reflective run and reused for the others, as they
      // do not change while one mesh is drawn.
      if (!haveTransforms) {
        g_sceneResult = ReflectionTransforms(device, worldView, worldViewProjection);
        if (Failed(g_sceneResult)) return g_sceneResult;
        haveTransforms = true;
      }
      // vertices now points at what ReflectRun returned, so that must stay unchanged until the
      // draw below.
      if (!TryAllocating([&] { vertices = &ReflectRun(run, worldView, worldViewProjection); })) {
        return g_sceneResult = CD3DResult::Caused(kRenderOutOfMemory);
      }
    }
    // Only the draw is left out; the material states and the reflection have already been worked
    // out.
    if (g_renderSettings.renderOff) continue;
    // In wireframe the run's own edge list is drawn as lines. A run without one has its triangles
    // drawn in the wireframe fill mode.
    const bool lines = fillMode == 2 && !run.edgeIndices.empty();
    const std::vector<std::uint16_t>& indices = lines ? run.edgeIndices : run.triangleIndices;
    // D3DFVF_VERTEX promises a position, a normal and one pair of texture coordinates, so
    // MeshVertex must keep exactly that layout. The last count is of indices, not of triangles or
    // lines.
    g_sceneResult = CD3DResult::Caused(device->DrawIndexedPrimitive(
        lines ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, D3DFVF_VERTEX, const_cast<MeshVertex*>(vertices->data()),
        static_cast<DWORD>(vertices->size()), const_cast<WORD*>(indices.data()), static_cast<DWORD>(indices.size()),
        flags));
    if (Failed(g_sceneResult)) return g_sceneResult;
  }
  if (fillMode != 0) {
    g_sceneResult = CD3DResult::Caused(device->SetRenderState(D3DRENDERSTATE_FILLMODE, oldFill));
    if (Failed(g_sceneResult)) return g_sceneResult;
  }
  // Writing 1 is the right restore, because noZ is set only when the Z buffer setting is on.
  if (noZ) g_sceneResult = CD3DResult::Caused(device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1));
  return g_sceneResult;
}
