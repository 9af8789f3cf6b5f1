/*
 * Shows a scene table's first material as the background of the port's single viewport. Init sets
 * up the renderer group, the viewport and the material in that order, Render paints the picture by
 * clearing the viewport, and Fini ends both before the window goes. A non-null `material` marks a
 * port with a picture, and IsReady, drawing and frame changes depend on it.
 */
#include "app/ports/bit_port.h"

#include "base/trace.h"
#include "vxq/frect.h"

CBitPort::CBitPort() = default;

CBitPort::~CBitPort() = default;

int CBitPort::Fini() {
  // The base test is enough here, as `material` is checked beside it; a port whose Init found no
  // picture skips the renderer calls.
  if (CPort::IsReady() && material && render) {
    render->FiniMaterials(index);
    render->FiniViewports(index);
  }
  material = nullptr;
  return CPort::Fini();
}

CResult CBitPort::Init(CDskTbl* table) {
  if (index < 0 || !GetSafeHwnd()) return CauseFailure(kRenderNotInitialized);
  if (!render) return Outcome(0);
  render->InitGroup(index, table);
  // A table without a material record has no picture to show.
  const auto materials = table ? table->Records<CMtl>(table->materialEntry) : std::span<CMtl>{};
  material = materials.empty() ? nullptr : &materials[0];
  render->InitTransforms(index);
  CFRect rect{left, top, right, bottom};
  if (render->InitViewports(index, &rect, 1) < 0) return RendererFailure("Can't init Viewports\n");
  if (!material || render->InitMaterials(index, material, 1) < 0) {
    // Reset so that IsReady reports 0 and nothing is drawn from a material the renderer refused.
    material = nullptr;
    return RendererFailure("Can't init Bitmap\n");
  }
  if (render->SetBackground(index, 0) < 0) return RendererFailure("Can't set Bitmap to Background\n");
  return Outcome(0);
}

CResult CBitPort::Render() {
  if (!IsReady() || !render) return Outcome(0);
  render->SetCurrentViewport(index, 0);
  if (render->ClearCurrentViewport(1, 0) != 0) return RendererFailure("Render Bitmap failed\n");
  return Outcome(0);
}

int CBitPort::IsReady() { return CPort::IsReady() && material ? 1 : 0; }

void CBitPort::GetStatusText(std::string& text) {
  if (!IsReady()) {
    text.clear();
    return;
  }
  text = "Bitmap '" + name + "', " + std::to_string(material->width) + "x" + std::to_string(material->height);
}

void CBitPort::SetFrame(std::int32_t frame) {
  if (!IsReady() || !render) return;
  const long result = render->SetMaterialFrame(index, frame, 0);
  if (result != 0) {
    const CResult failure(static_cast<std::int32_t>(result));
    TraceMessage("%s%s\n", render->GetLastErrorText(), failure.text.c_str());
  }
}
