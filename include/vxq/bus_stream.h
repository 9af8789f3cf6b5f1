// The interface of every participant of the message bus: built-in modules, the scene
// bridge, the render object and plug-in handlers.
#pragma once

#include "platform/win_types.h"

class IVXQManager;

// Virtual operations in this slot order (0 to 5); plug-ins and the render interface rely
// on it. The defaults do nothing and return 0.
class BusStream {
 public:
  BusStream() = default;
  BusStream(const BusStream&) = delete;
  BusStream& operator=(const BusStream&) = delete;

  // The bus deletes a stream through this when it was registered with an empty kind.
  // It may throw: the bus logs the fault and goes on freeing.
  virtual ~BusStream() noexcept(false) = default;
  // Called once at registration; 0 means ready, anything else makes registration fail.
  virtual int init(const char* /*name*/, HWND /*owner*/) { return 0; }
  // Called before the stream leaves the bus.
  virtual int close() { return 0; }
  // Window-message hook; nonzero means the message was taken.
  virtual int systemMessage(MSG* /*msg*/) { return 0; }
  // Called once for each delivered message; read it through `manager`.
  virtual int onMessage() { return 0; }
  // Called once per bus cycle; nonzero ends that cycle pass.
  virtual int onCycle() { return 0; }

  // Written by the bus before init.
  IVXQManager* manager = nullptr;
};
