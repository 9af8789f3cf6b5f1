#include "app/control/controller.h"

int IController::Attach(C3DPort* newPort, CDskTbl* newTable) {
  port = newPort;
  table = newTable;
  return 1;
}

void IController::SampleMouse(POINT& point) { point = POINT{}; }
