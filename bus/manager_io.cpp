// Posting and reading of message values.
#include <algorithm>
#include <cstring>

#include "base/trace.h"
#include "bus/message_ring.h"
#include "bus/vxq_manager.h"
#include "platform/le_bytes.h"
#include "vxq/bus_status.h"

namespace {

// Texts travel with a u8 length: longer ones are cut, never wrapped.
constexpr std::size_t kMaxBusText = 255;

std::size_t BusTextLength(const char* text) { return std::min(std::strlen(text), kMaxBusText); }

}  // namespace

// Discarding the partial record keeps the reader from meeting a truncated message. refusing_ then
// turns away the message's remaining values and limits the trace to one line, until the next
// writePath clears it.
std::int32_t VXQManager::refuseMessage(std::int32_t failure) {
  ring->discardOpen();
  if (!refusing_) {
    refusing_ = true;
    TraceMessage("VXQManager::ERROR message %s refused, no room (%d bytes free)\n", openPath_, ring->freeSpace());
  }
  status = failure;
  return failure;
}

std::int32_t VXQManager::write(const void* data, std::uint32_t n) {
  if (n == 0) return BUS_E_EMPTY;
  if (refusing_) return BUS_E_NOROOM;
  // With nothing in the open record, the length word and sender id go in first; the caller's data
  // then lands where the reader looks for path length and path.
  if (ring->openLength == 0) {
    std::int32_t result = ring->reserveLengthWord();
    if (result == BUS_OK) {
      const auto sender = static_cast<std::uint32_t>(currentIndex);
      result = ring->put(&sender, sizeof sender);
    }
    if (result != BUS_OK) return refuseMessage(result);
  }
  const std::int32_t result = ring->put(data, n);
  if (result != BUS_OK) return refuseMessage(result);
  return BUS_OK;
}

// Starting a message also ends the previous one, whose record is closed here. openPath_ keeps the
// text for the refusal trace.
std::int32_t VXQManager::writePath(const char* pathText) {
  const char* text = pathText ? pathText : "";
  if (g_traceLevel > 2) TraceMessage("VXQManager::writePath %8s\t (%s)\n", text, currentSlotName());
  const std::size_t length = BusTextLength(text);
  std::memcpy(openPath_, text, length);
  openPath_[length] = '\0';
  refusing_ = false;
  std::int32_t result = ring->closeMessage();
  if (result != BUS_OK) return refuseMessage(result);
  // The record after its reserved length word: sender id, path length and path, put in one copy.
  std::uint8_t head[MessageRing::kRecordHeaderBytes - 4 + kMaxBusText];
  le::Put32(head, static_cast<std::uint32_t>(currentIndex));
  head[4] = static_cast<std::uint8_t>(length);
  std::memcpy(head + 5, text, length);
  // A single put either fits whole or writes nothing, so a refused header leaves no fragment. A
  // 9-character path puts 14 bytes: 4 of sender id, 1 of length, 9 of text.
  result = ring->put(head, static_cast<std::uint32_t>(5 + length));
  if (result != BUS_OK) return refuseMessage(result);
  status = result;
  return result;
}

// Null counts as empty. An empty text still puts its length byte 0; the write of no characters
// then returns BUS_E_EMPTY, which becomes the status.
std::int32_t VXQManager::putString(const char* text) {
  const char* chars = text ? text : "";
  const std::size_t length = BusTextLength(chars);
  const auto lengthByte = static_cast<std::uint8_t>(length);
  std::int32_t result = write(&lengthByte, 1);
  if (result == BUS_OK) result = write(chars, static_cast<std::uint32_t>(length));
  status = result;
  return result;
}

// Values are copied in the host's byte order without a type mark, so the receiver must read the
// same widths in the same order.
std::int32_t VXQManager::putByte(std::uint8_t value) { return write(&value, sizeof value); }
std::int32_t VXQManager::putShort(std::uint16_t value) { return write(&value, sizeof value); }
std::int32_t VXQManager::putInt(std::uint32_t value) { return write(&value, sizeof value); }
std::int32_t VXQManager::putFloat(float value) { return write(&value, sizeof value); }

std::int32_t VXQManager::read(void* dest, std::uint32_t n) { return ring->get(dest, n); }

std::uint8_t VXQManager::getByte() {
  std::uint8_t value = 0;
  ring->get(&value, sizeof value);
  return value;
}

// The 16 bits are sign-extended: 0xFFFF from putShort comes back as -1.
std::int32_t VXQManager::getShort() {
  std::int16_t value = 0;
  ring->get(&value, sizeof value);
  return value;
}

// With only 2 bytes left the read fails, skips both and returns 0, which looks the same as a
// posted 0.
std::int32_t VXQManager::getInt() {
  std::int32_t value = 0;
  ring->get(&value, sizeof value);
  return value;
}

float VXQManager::getFloat() {
  float value = 0.0f;
  ring->get(&value, sizeof value);
  return value;
}

// The result lives in text_ and the next call overwrites it. Clearing text_ first makes a payload
// shorter than its length byte claims yield an empty string.
const char* VXQManager::getString() {
  text_[0] = '\0';
  std::uint8_t length = 0;
  if (ring->get(&length, 1) != BUS_OK) return text_;
  if (length > 0 && ring->get(text_, length) != BUS_OK) return text_;
  text_[length] = '\0';
  return text_;
}

// The whole payload of the current message, not what is still unread.
std::int32_t VXQManager::getSize() { return payloadLength; }

const char* VXQManager::getText() { return ""; }
