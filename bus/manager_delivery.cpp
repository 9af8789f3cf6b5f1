// Delivery of queued messages, cycle passes and window messages.
#include <algorithm>

#include "base/trace.h"
#include "bus/message_ring.h"
#include "bus/vxq_manager.h"
#include "platform/le_bytes.h"
#include "vxq/bus_status.h"

namespace {

// Resets a flag when a scope ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::int32_t VXQManager::handleMessage() {
  // A delivery started from inside a delivery (a stream's handler calling back) would
  // read the ring from the middle of a record; the running delivery takes the queued
  // messages in its next batch instead.
  if (delivering_) return BUS_OK;
  FlagScope delivering(delivering_);
  for (int batches = 0;;) {
    // When the next record's length word does not fit, the closed records are still
    // whole: deliver them, which makes room; the next post reserves the word first.
    ring->closeMessage();
    if (!ring->beginBatch()) return BUS_E_EMPTY;
    const std::int32_t result = deliverBatch();
    captureBlock = nullptr;
    if (result != BUS_OK) return result;
    if (++batches == kMaxBatches) {
      TraceMessage("VXQManager::ERROR handleMessage is cycled\n");
      return BUS_E_READ;
    }
  }
}

std::int32_t VXQManager::deliverBatch() {
  constexpr std::int32_t kHead = MessageRing::kRecordHeaderBytes;
  for (;;) {
    const std::int32_t left = ring->available();
    if (left < 4) {  // the batch is exhausted
      ring->skipToBatchEnd();
      return BUS_OK;
    }
    // Length word, sender id, path length and path, taken in one copy.
    std::uint8_t head[kHead + 256];
    const std::uint8_t pathLength = ring->peekByte(kHead - 1);
    ring->get(head, static_cast<std::uint32_t>(std::min(left, kHead + pathLength)));
    const std::uint32_t length = le::Get32(head);
    const bool recordFits = left >= kHead + pathLength && length >= 5 &&
                            length <= static_cast<std::uint32_t>(left - 4) && pathLength <= length - 5;
    if (!recordFits) {
      // Record boundaries are lost from here on: the rest of the batch is dropped, so the
      // next batch starts at a record.
      TraceMessage("VXQManager::ERROR handleMessage bad record (length %u)\n", length);
      ring->skipToBatchEnd();
      return BUS_E_READ;
    }
    char* pathText = reinterpret_cast<char*>(head + kHead);
    pathText[pathLength] = '\0';
    deliverRecord(static_cast<std::int32_t>(le::Get32(head + 4)), pathText,
                  static_cast<std::int32_t>(length - 5 - pathLength));
  }
}

void VXQManager::deliverRecord(std::int32_t sender, char* pathText, std::int32_t payload) {
  senderId = sender;
  payloadLength = payload;
  StreamSlot* from = sender >= 0 ? const_cast<StreamSlot*>(slotAt(sender)) : nullptr;
  if (!from) {
    ring->get(nullptr, payload);
    return;
  }
  SlotUse senderUse(*this, from);
  from->context.parse(pathText);
  path = &from->context;
  if (path->resolve(0, MessagePath::kRelative) < 0) {
    ring->get(nullptr, payload);  // a path of dots only moved the context
    return;
  }

  ring->setMark();
  ring->setLimit(payload);
  if (captureBlock) {
    captureMessage();
  } else {
    ring->rewind();
    sysMessage();
    for (int id = 1; id < slotCount(); ++id) {
      currentIndex = id;
      StreamSlot* slot = slots[id].get();
      if (!slot || !slot->stream) continue;
      SlotUse use(*this, slot);
      ring->rewind();
      status = slot->stream->onMessage();
    }
  }
  ring->rewind();
  ring->setLimit(-1);
  ring->get(nullptr, payload);
  // A message with a payload leaves the context as before; an empty one enters its path.
  if (payload > 0 && !from->retired) {
    const int pushed = from->context.depth - from->context.base;
    if (pushed > 0) from->context.pop(pushed);
  }
  currentIndex = 0;
}

void VXQManager::captureMessage() {
  const char* fullPath = path->get(0, MessagePath::kJoinedTail);
  TraceMessage("VXQManager::%s (%d) ---> %s\n", fullPath, payloadLength, captureBlock->name.c_str());
  MessageItem item(fullPath);
  item.data.resize(payloadLength);
  ring->rewind();
  if (payloadLength > 0) ring->get(item.data.data(), payloadLength);
  captureBlock->append(std::move(item));
}

std::int32_t VXQManager::handleCycle() {
  for (int id = 1; id < slotCount(); ++id) {
    StreamSlot* slot = slots[id].get();
    if (!slot || !slot->stream) continue;
    currentIndex = id;
    SlotUse use(*this, slot);
    const int result = slot->stream->onCycle();
    if (result != 0) {
      TraceMessage("VXQManager::handleCycle error from %s %x ?\n", slot->name.c_str(), static_cast<unsigned>(result));
      currentIndex = 0;
      return result;
    }
  }
  const std::int32_t result = ring->closeMessage();
  currentIndex = 0;
  if (result != BUS_OK) {
    TraceMessage("VXQManager::handleCycle error!\n");
    return result;
  }
  return BUS_OK;
}

std::int32_t VXQManager::preTranslate(MSG* msg) {
  for (int id = 1; id < slotCount(); ++id) {
    StreamSlot* slot = slots[id].get();
    if (!slot || !slot->stream) continue;
    SlotUse use(*this, slot);
    if (slot->stream->systemMessage(msg) != 0) return 1;
  }
  return 0;
}
