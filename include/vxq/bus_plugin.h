// The descriptor through which a stream plug-in library (.dlf) hands its handler stream
// to the bus.
#pragma once

#include <cstdint>

#include "vxq/bus_stream.h"
#include "vxq/export.h"

// Virtual operations in this slot order; the bus calls only the fourth.
class IVXQDesc {
 public:
  virtual const char* GetPluginName() = 0;
  virtual const char* GetPluginDescription() = 0;
  virtual std::uint16_t GetPluginVersion() = 0;
  // The plug-in's single handler stream; the bus initialises and drives it.
  virtual BusStream* GetPluginStream() = 0;

 protected:
  ~IVXQDesc() = default;
};

// The library's export: returns its static descriptor.
using GetVXQDescFunction = IVXQDesc* (*)();
inline constexpr char kGetVXQDescExport[] = "GetVXQDesc";

// A plug-in built with hidden symbols marks the export with VXQ_EXPORT:
//   extern "C" VXQ_EXPORT IVXQDesc* GetVXQDesc();
