// The message bus as streams and plug-ins see it: typed posting and reading of messages
// through a table of virtual operations, and the path of the message being delivered.
#pragma once

#include <cstdint>

#include "vxq/bus_path.h"

// Slot order is part of the plug-in interface; `path` is the first data member,
// right after the table pointer. Writes return 0 or the ring's status (see bus_status.h).
// Posting: every message begins with writePath, then its values; reading: during a
// stream's onMessage the reader stands at the payload start.
class IVXQManager {
 public:
  IVXQManager(const IVXQManager&) = delete;
  IVXQManager& operator=(const IVXQManager&) = delete;

  // Appends n raw bytes to the open message (the sender id first when it is still
  // empty). n = 0 writes nothing and returns BUS_E_EMPTY.
  virtual std::int32_t write(const void* data, std::uint32_t n) = 0;
  // Takes the next n payload bytes; BUS_E_EMPTY past the end, BUS_E_NOROOM (and the rest
  // skipped) when fewer remain.
  virtual std::int32_t read(void* dest, std::uint32_t n) = 0;
  virtual std::int32_t putByte(std::uint8_t value) = 0;
  virtual std::int32_t putShort(std::uint16_t value) = 0;
  virtual std::int32_t putInt(std::uint32_t value) = 0;
  virtual std::int32_t putFloat(float value) = 0;
  // A u8 length and the characters (at most 255; longer texts are cut). An empty text
  // writes the 0 and returns BUS_E_EMPTY.
  virtual std::int32_t putString(const char* text) = 0;
  // Begins a new message addressed by `path` (at most 255 characters; longer ones are cut).
  virtual std::int32_t writePath(const char* path) = 0;
  // Typed reads: past the end of the payload they give 0 (or "") and consume the rest.
  virtual std::uint8_t getByte() = 0;
  virtual std::int32_t getShort() = 0;  // sign-extended
  virtual std::int32_t getInt() = 0;
  virtual float getFloat() = 0;
  // The text in a buffer valid until the next getString; "" when it is not all there.
  virtual const char* getString() = 0;
  // Payload length of the message being delivered.
  virtual std::int32_t getSize() = 0;
  virtual const char* getText() = 0;

  // Slots 15 to 17, after the operations above: the room a message takes on the bus, for
  // streams that post large or many messages and must know beforehand whether one fits.
  // Ring bytes a message with a path of `pathLength` characters and `payloadBytes` bytes
  // of payload takes.
  virtual std::int64_t MessageCost(std::uint32_t pathLength, std::uint32_t payloadBytes) const = 0;
  // The largest cost that fits an empty bus; a costlier message can never be posted.
  virtual std::int32_t LargestMessage() const = 0;
  // The cost that can be posted now before the bus is full.
  virtual std::int32_t freeSpace() const = 0;

  // The path context of the message being delivered (the sender's).
  MessagePath* path = nullptr;

 protected:
  IVXQManager() = default;
  ~IVXQManager() = default;
};

// Pointers travel on the bus as their raw bytes; they mean something only inside this process.
template <typename T>
std::int32_t BusPutPointer(IVXQManager& bus, T* pointer) {
  return bus.write(&pointer, sizeof pointer);
}

// The pointer of the payload, or null when it is not all there.
template <typename T>
T* BusGetPointer(IVXQManager& bus) {
  T* pointer = nullptr;
  if (bus.read(&pointer, sizeof pointer) != 0) return nullptr;
  return pointer;
}
