// The controller interface of a 3D port: a bus stream that the port's window hands its
// mouse and key input to and asks every frame whether it changed the scene.
#pragma once

#include <cstdint>

#include "platform/win_types.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"

class C3DPort;
class CWnd;

// Operations after the six of the bus stream, in this slot order (6 to 16).
class IController : public BusStream {
 public:
  // Keeps the port (its window takes capture, cursor and coordinates) and the scene
  // table; 1.
  virtual int Attach(C3DPort* newPort, CDskTbl* newTable);
  // Applies a change the controller reported.
  virtual void Update() {}
  virtual void OnLButtonUp() {}
  virtual void OnLButtonDown() {}
  virtual void OnRButtonUp() {}
  virtual void OnRButtonDown() {}
  virtual void OnMouseMove() {}
  virtual void OnMouseWheel(std::int16_t /*delta*/) {}
  virtual void OnKeyDown(unsigned /*key*/, unsigned /*repeatCount*/, unsigned /*flags*/) {}
  // The cursor position in the port window's client coordinates (screen coordinates
  // while the port has no window; 0, 0 before the toolkit runs).
  virtual void SampleMouse(POINT& point);
  // Non-zero while the controller changes the scene.
  virtual int IsChanged() { return 0; }

  C3DPort* port = nullptr;   // not owned
  CDskTbl* table = nullptr;  // not owned

 protected:
  // The port's window, null while there is none.
  CWnd* PortWindow() const;
};
