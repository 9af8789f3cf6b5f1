/*
 * Builds a new 3D port and, when the bus exists, gives it a controller and a scene bridge before
 * handing it out.
 */
#include "app/document/scene_port.h"

#include "app/control/fly_controller.h"
#include "app/ports/port_3d.h"
#include "app/view_app.h"
#include "bus/vxq_manager.h"
#include "scene/bridge/scene_bridge.h"

C3DPort* Make3DPort() {
  auto* port = new C3DPort;
  if (g_manager) {
    port->controller = new IFlyController(*g_manager);
    port->scene = new IScene(*g_manager);
  }
  port->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  return port;
}
