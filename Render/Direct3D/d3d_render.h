// The render plug-in's render object: a bus stream that keeps the scene content of every
// group (port) of the host. The device comes with the engine; until then the object is
// never valid and Create is not supported.
#pragma once

#include <string>

#include "Render/Direct3D/render_groups.h"
#include "Render/Direct3D/scene_stuff.h"

class ID3DRender final : public RenderGroups<CSceneStuff> {
 public:
  // Keeps the name the bus registered the stream under; 0.
  int init(const char* name, HWND owner) override;
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int onMessage() override { return 0; }
  int onCycle() override { return 0; }
  long Create(HWND mainWindow, HWND viewWindow, int fullscreen, std::uint32_t width, std::uint32_t height,
              std::uint32_t bitsPerPixel) override;
  // Ends every group.
  void Destroy() override;
  const char* GetLastErrorText() override;
  // The options sheet: the Devices page alone, or all four pages.
  long CallSetup() override;
  long CallProperties() override;
  // Shows the sheet with page 1 Devices, 2 Render, 3 Texture, 4 Environment, any other
  // value all four. Until the GUI brings the sheet: "Action not supported".
  long ShowRenderOptions(int pages);

  // Empty until the bus registers the stream.
  std::string streamName;
};
