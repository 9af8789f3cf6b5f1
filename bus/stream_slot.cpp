/*
 * Ends a stream in two steps, close and then release, logging exceptions that reach it.
 */
#include "bus/stream_slot.h"

#include <exception>

#include "base/trace.h"
#include "vxq/bus_stream.h"

namespace {

void LogStreamFault(const std::string& name) {
  TraceMessage("VXQManager Exception : close stream %s (?)\n", name.c_str());
}

}  // namespace

void StreamSlot::closeStream() {
  if (!stream) return;
  try {
    // The pointer stays set, so the destructor can still delete an owned stream.
    stream->close();
  } catch (...) {
    LogStreamFault(name);
  }
}

StreamSlot::~StreamSlot() {
  if (stream && ownsStream()) {
    try {
      delete stream;
    } catch (...) {
      LogStreamFault(name);
    }
  }
  stream = nullptr;
  module.Unload();
}
