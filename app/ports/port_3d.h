// A port that draws a scene through its scene bridge and passes mouse and key input to
// its navigation controller. The creator makes both before handing the port to the view;
// both are bus streams, which the port removes from the bus (deleting them) when it ends.
#pragma once

#include <cstddef>
#include <string>

#include "app/ports/port.h"

class IFlyController;
class IScene;

// The viewports the renderer keeps per group: a 3D port hands it no more.
constexpr std::size_t kMaxViewportsPerGroup = 16;

class C3DPort : public CPort {
 public:
  C3DPort();
  // Runs Fini first.
  ~C3DPort() override;

  // Ends the scene and the viewports, removes the scene and the controller from the bus
  // and destroys the window.
  int Fini() override;
  // Viewports for the port and each view layout, the scene on the renderer, the
  // controller attached.
  CResult Init(CDskTbl* table) override;
  // Updates a changed controller and draws the scene, once more after a lost surface was
  // restored.
  CResult Render() override;
  int IsReady() override;
  // "LOCAL" or "GLOBAL": the current node's pose; otherwise the faces drawn.
  void GetStatusText(std::string& text) override;
  // 1 while the controller reports a change (a flight).
  int IsChanged() override;

  IScene* scene = nullptr;               // a bus stream, owned by the bus
  IFlyController* controller = nullptr;  // a bus stream, owned by the bus

 protected:
  // Window input, handed to the controller when there is one.
  void OnLButtonUp();
  // Also takes the keyboard focus.
  void OnLButtonDown();
  void OnRButtonUp();
  void OnRButtonDown();
  void OnMouseMove();
  void OnMouseWheel(std::int16_t delta);
  void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  // Double click: the port takes g_nextOrderKey and comes to the top.
  void OnLButtonDblClk();
};
