// The byte ring that holds the bus's queued message records: writers append behind the
// reader, the reader delivers the closed records batch by batch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vxq/bus_status.h"

// A record: u32 length of what follows, u32 sender id, u8 path length, path, payload
// (little-endian). The length word of the open record is reserved before its bytes are
// written and filled in when the record is closed. All positions are byte offsets into
// the buffer, taken modulo `size`; writers never pass `mark`, so the ring holds at most
// size - 1 unread bytes.
class MessageRing {
 public:
  // Bytes of a record before its path: length word, sender id, path length.
  static constexpr std::int32_t kRecordHeaderBytes = 9;

  // A buffer of `capacity` bytes; when it cannot be allocated, size is 0 and every put fails.
  MessageRing(std::string name, std::int32_t capacity);
  MessageRing(const MessageRing&) = delete;
  MessageRing& operator=(const MessageRing&) = delete;

  // Appends n bytes (or only advances when bytes is null) to the open record. Returns 0,
  // or BUS_E_NOROOM with nothing written when n does not stay below the free space, or
  // when the open record's length word could not be reserved (its bytes would lie where
  // the word belongs): puts are refused until a close or reserveLengthWord reserves it.
  std::int32_t put(const void* bytes, std::uint32_t n);
  // Takes n bytes below readLimit (or only skips them when dest is null). Returns 0,
  // BUS_E_EMPTY when nothing is left, or BUS_E_NOROOM when fewer than n are left (those
  // are skipped).
  std::int32_t get(void* dest, std::uint32_t n) {
    if (n == 0 || n > static_cast<std::uint32_t>(available())) return getPartial(dest, n);
    if (dest) copyOut(readIndex, static_cast<std::uint8_t*>(dest), static_cast<std::int32_t>(n));
    readIndex = advance(readIndex, static_cast<std::int32_t>(n));
    return BUS_OK;
  }
  // The byte `offset` bytes ahead of the reader, or 0 when it lies beyond readLimit.
  std::uint8_t peekByte(std::int32_t offset) const;

  // Finishes the open record and reserves the next one's length word. With nothing
  // written since the last close it only makes sure the word is reserved. Returns 0, or
  // BUS_E_NOROOM when the next word does not fit: then nothing is written where it
  // belongs, and the next close or reserveLengthWord tries again.
  std::int32_t closeMessage();
  // Reserves the open record's length word unless it is reserved already.
  std::int32_t reserveLengthWord();
  bool lengthWordReserved() const { return openLength > 0 || writeIndex != openStart; }
  // Drops what was written to the open record, keeping its reserved length word.
  void discardOpen();

  // Opens the batch of every record closed since the last one; false when there is none.
  bool beginBatch();
  // Reader positioning during delivery.
  void setMark() { mark = readIndex; }
  void rewind() { readIndex = mark; }
  // Reads stop n bytes ahead, never beyond the end of the batch; n < 0 restores that end.
  void setLimit(std::int32_t n);
  // Leaves the rest of the batch unread, so the next batch starts at a record boundary.
  void skipToBatchEnd() { readIndex = batchEnd; readLimit = batchEnd; }

  // Bytes that can be read before readLimit.
  std::int32_t available() const { return distance(readIndex, readLimit); }
  // The largest n that put accepts now. A producer that budgets a message of path length
  // p and payload n needs kRecordHeaderBytes + p + n bytes (its record and the next
  // record's length word).
  std::int32_t freeSpace() const;
  // What a message of path length p and payload n costs, as freeSpace counts it.
  static std::int64_t messageCost(std::uint32_t p, std::uint32_t n) {
    return std::int64_t(kRecordHeaderBytes) + p + n;
  }
  // The largest cost an empty ring takes: it keeps one byte free and the open record's
  // length word reserved.
  std::int32_t largestMessage() const { return size > 5 ? size - 1 - 4 : 0; }

  // Zero-filled as the memory system hands it out: pages are touched only when written.
  struct FreeBuffer {
    void operator()(std::uint8_t* bytes) const;
  };

  std::string name;
  std::unique_ptr<std::uint8_t[], FreeBuffer> buffer;
  std::int32_t size;
  std::int32_t writeIndex = 0;
  std::int32_t readIndex = 0;
  std::int32_t openStart = 0;
  std::int32_t batchEnd = 0;
  std::int32_t mark = 0;
  std::int32_t readLimit = 0;
  std::int32_t openLength = 0;

 private:
  // (to - from) mod size.
  std::int32_t distance(std::int32_t from, std::int32_t to) const {
    const std::int32_t d = to - from;
    return d < 0 ? d + size : d;
  }
  // position + n, wrapped; 0 <= n <= size (every caller has checked n against the free
  // or readable bytes).
  std::int32_t advance(std::int32_t position, std::int32_t n) const {
    const std::int32_t next = position + n;
    return next >= size ? next - size : next;
  }
  // get when n is 0 or more than is left.
  std::int32_t getPartial(void* dest, std::uint32_t n);
  void copyIn(std::int32_t at, const std::uint8_t* bytes, std::int32_t n);
  void copyOut(std::int32_t at, std::uint8_t* out, std::int32_t n) const;
  std::int32_t append(const void* bytes, std::uint32_t n);

  bool lengthWordMissing_ = false;  // the last reservation of the length word failed
};
