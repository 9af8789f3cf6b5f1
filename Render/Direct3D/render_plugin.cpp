// The plug-in's export: the descriptor of the Direct3D engine and its single render
// object, both alive from library load to unload.
#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/device_selection.h"
#include "vxq/export.h"

namespace {

class ID3DRenderDesc final : public IRenderDesc {
 public:
  const char* GetRenderName() override { return "Direct3D"; }
  const char* GetRenderDescription() override { return "Direct3D Immediate Mode Render Engine"; }
  // 5.0: the host lists engines from version 5.0 on.
  std::uint16_t GetRenderVersion() override { return 0x500; }
  // The render object comes with the plug-in's options sheet.
  IRender* GetRender() override {
    SetRenderOptionsRunner(&RunRenderOptionsSheet);
    return &PluginRender();
  }
};

ID3DRenderDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IRenderDesc* GetRenderDesc() { return &g_desc; }
