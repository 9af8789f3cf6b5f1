/*
 * Keeps the port and table given to Attach, and converts the cursor position into client
 * coordinates when the port has a window.
 */
#include "app/control/controller.h"

#include "app/ports/port_3d.h"
#include "ui/input_state.h"

int IController::Attach(C3DPort* newPort, CDskTbl* newTable) {
  port = newPort;
  table = newTable;
  return 1;
}

void IController::SampleMouse(POINT& point) {
  GetCursorPos(point);
  if (const CWnd* window = PortWindow()) point = window->ScreenToClient(point);
}

CWnd* IController::PortWindow() const { return port && port->GetSafeHwnd() ? port : nullptr; }
