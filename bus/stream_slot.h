// One registered stream of the bus: its name, kind, path context, the stream and, for a
// plug-in, the library it came from.
#pragma once

#include <string>

#include "platform/shared_library.h"
#include "vxq/bus_path.h"

class BusStream;

class StreamSlot {
 public:
  StreamSlot(std::string nameIn, std::string kindIn) : name(std::move(nameIn)), kind(std::move(kindIn)) {}
  // Releases what closeStream left: deletes an owned stream, then unloads the library.
  ~StreamSlot();
  StreamSlot(const StreamSlot&) = delete;
  StreamSlot& operator=(const StreamSlot&) = delete;

  // Calls the stream's close. A fault raised by the stream is logged and swallowed.
  void closeStream();
  // The manager owns (and deletes) the streams registered with an empty kind.
  bool ownsStream() const { return kind.empty(); }

  std::string name;
  // The kind given at registration, or the library file of a plug-in; empty: owned by the bus.
  std::string kind;
  // The context against which this stream's posts are parsed.
  MessagePath context{16};
  BusStream* stream = nullptr;
  SharedLibrary module;

  // Calls into this slot that are under way (its stream runs, or its message is being
  // delivered). A slot freed meanwhile is retired: closed at once, released when the
  // last call returns, so neither a stream's code nor the sender's context disappears
  // under a running call.
  int busy = 0;
  bool retired = false;
};
