/*
 * Moves records through a circular buffer between writers and a batch reader. Puts extend the open
 * record, closeMessage fills in its length and advances openStart, and beginBatch exposes
 * everything up to there. Reads then advance readIndex as far as readLimit, while mark guards
 * bytes that may be read again. A batch must be read or skipped to its end before the next
 * beginBatch, which does not move readIndex itself.
 */
#include "bus/message_ring.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/le_bytes.h"
#include "vxq/bus_status.h"

namespace {

std::unique_ptr<std::uint8_t[], MessageRing::FreeBuffer> AllocateRing(std::int32_t capacity) {
  if (capacity <= 0) return nullptr;
  return std::unique_ptr<std::uint8_t[], MessageRing::FreeBuffer>(
      static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(capacity), 1)));
}

}  // namespace

void MessageRing::FreeBuffer::operator()(std::uint8_t* bytes) const { std::free(bytes); }

// size is declared after buffer, so it can depend on whether the allocation succeeded.
MessageRing::MessageRing(std::string nameIn, std::int32_t capacity)
    : name(std::move(nameIn)), buffer(AllocateRing(capacity)), size(buffer ? capacity : 0) {}

std::int32_t MessageRing::freeSpace() const {
  if (size == 0) return 0;
  // Equal positions mean an empty ring, because one byte stays unused. With size 16, writeIndex 10
  // and mark 4, the distance is 10 and 9 bytes are free.
  const std::int32_t free = distance(writeIndex, mark);
  return (free == 0 ? size : free) - 1;
}

void MessageRing::copyIn(std::int32_t at, const std::uint8_t* bytes, std::int32_t n) {
  if (n <= size - at) {
    std::memcpy(buffer.get() + at, bytes, n);
    return;
  }
  // With size 16, at 14 and n 4, two bytes go to the end of the buffer and two to its start.
  const std::int32_t first = size - at;
  std::memcpy(buffer.get() + at, bytes, first);
  std::memcpy(buffer.get(), bytes + first, n - first);
}

void MessageRing::copyOut(std::int32_t at, std::uint8_t* out, std::int32_t n) const {
  if (n <= size - at) {
    std::memcpy(out, buffer.get() + at, n);
    return;
  }
  const std::int32_t first = size - at;
  std::memcpy(out, buffer.get() + at, first);
  std::memcpy(out + first, buffer.get(), n - first);
}

std::int32_t MessageRing::put(const void* bytes, std::uint32_t n) {
  if (lengthWordMissing_) return BUS_E_NOROOM;
  return append(bytes, n);
}

std::int32_t MessageRing::append(const void* bytes, std::uint32_t n) {
  // n is compared unsigned before the cast, so a huge value cannot turn negative and pass the next
  // check.
  if (size == 0 || n > static_cast<std::uint32_t>(size)) return BUS_E_NOROOM;
  const auto count = static_cast<std::int32_t>(n);
  if (count > freeSpace()) return BUS_E_NOROOM;
  if (bytes) copyIn(writeIndex, static_cast<const std::uint8_t*>(bytes), count);
  writeIndex = advance(writeIndex, count);
  openLength += count;
  return BUS_OK;
}

std::int32_t MessageRing::getPartial(void* dest, std::uint32_t n) {
  if (size == 0) return BUS_E_EMPTY;
  if (n > static_cast<std::uint32_t>(size)) return BUS_E_NOROOM;
  const std::int32_t left = available();
  if (left == 0) return BUS_E_EMPTY;
  const auto count = static_cast<std::int32_t>(n);
  // A short read uses up the remainder, so the next read under the same limit reports BUS_E_EMPTY
  // instead of taking bytes from the middle of a value.
  if (left < count) {
    readIndex = readLimit;
    return BUS_E_NOROOM;
  }
  if (dest) copyOut(readIndex, static_cast<std::uint8_t*>(dest), count);
  readIndex = advance(readIndex, count);
  return BUS_OK;
}

std::uint8_t MessageRing::peekByte(std::int32_t offset) const {
  return offset >= 0 && offset < available() ? buffer[advance(readIndex, offset)] : 0;
}

std::int32_t MessageRing::reserveLengthWord() {
  if (lengthWordReserved()) return BUS_OK;
  // The word is written when the record closes; a record never closed is never read.
  const std::int32_t status = append(nullptr, 4);
  // append counted the word itself, but openLength covers just the bytes after it.
  openLength = 0;
  lengthWordMissing_ = status != BUS_OK;
  return status;
}

std::int32_t MessageRing::closeMessage() {
  if (openLength == 0) return reserveLengthWord();
  // The word was reserved before the record's first byte, so it always fits.
  std::uint8_t word[4];
  // A 9-character path with a 4-byte payload stores 4 + 1 + 9 + 4 = 18; deliverBatch gets the
  // payload back as 18 - 5 - 9 = 4.
  le::Put32(word, static_cast<std::uint32_t>(openLength));
  copyIn(openStart, word, sizeof word);
  // From here the record is closed and deliverable, even if reserving the next word fails.
  openStart = writeIndex;
  openLength = 0;
  return reserveLengthWord();
}

void MessageRing::discardOpen() {
  if (openLength == 0) return;
  writeIndex = advance(openStart, 4);
  openLength = 0;
}

bool MessageRing::beginBatch() {
  // Moving mark releases the previous batch's space to writers, even when no new batch follows.
  mark = batchEnd;
  if (openStart == batchEnd) return false;
  batchEnd = openStart;
  readLimit = openStart;
  return true;
}

void MessageRing::setLimit(std::int32_t n) {
  readLimit = n < 0 || n > distance(readIndex, batchEnd) ? batchEnd : advance(readIndex, n);
}
