// The message bus: registers streams, queues the messages they post in a ring, delivers
// them in batches to every stream, runs the streams' cycles and offers them window
// messages. Messages under the root "SYS" are handled by the bus itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bus/item_list.h"
#include "bus/stream_slot.h"
#include "platform/win_types.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"
#include "vxq/bus_stream.h"

class MessageRing;

class VXQManager final : public IVXQManager {
 public:
  static constexpr std::int32_t kRingBytes = 0x100000;
  // Delivery stops with BUS_E_READ after this many batches in one handleMessage call.
  static constexpr int kMaxBatches = 34;

  explicit VXQManager(std::int32_t ringBytes = kRingBytes);
  // Closes every stream in id order (slot 0 first), then frees the wait blocks and the ring.
  ~VXQManager();

  // The owner window passed to every stream's init. Returns 0.
  std::int32_t setOwner(HWND window);

  // Registers a stream. An empty kind hands it over: the bus deletes it when it leaves
  // (also when its init fails). Returns 0, BUS_E_EMPTY for a null stream, or -1 when init
  // fails (after an error box).
  std::int32_t addStream(const char* name, BusStream* stream, const char* kind = "");
  // Registers the handler stream of a plug-in library `file` (".dlf" appended when it
  // holds no dot; an empty file means the name). Returns 0 or -1; a failed registration
  // leaves no library loaded.
  std::int32_t addStream(const char* name, const char* file);
  // Closes and frees the first stream of that name (case-sensitive), or all streams for
  // "". Returns 0, or -1 when there is none. Safe while delivering, also for the stream
  // whose code runs.
  std::int32_t deleteStream(const char* name);
  // The same by object; null removes all streams.
  std::int32_t deleteStream(BusStream* stream);

  // Delivers everything queued. Returns BUS_E_EMPTY once drained (the normal outcome),
  // BUS_E_READ for an inconsistent record (the rest of its batch is dropped) or after
  // kMaxBatches batches (the rest waits for the next call).
  std::int32_t handleMessage();
  // Runs every stream's onCycle; returns 0 or the first nonzero result, which ends the pass.
  std::int32_t handleCycle();
  // Offers a window message to the streams in slot order; 1 when one took it, else 0.
  std::int32_t preTranslate(MSG* msg);

  // SYS.REDRAW draws a frame through this handler; the render view sets it while it exists.
  void setRedrawHandler(std::function<void()> handler) { redrawHandler_ = std::move(handler); }

  std::int64_t MessageCost(std::uint32_t pathLength, std::uint32_t payloadBytes) const override;
  std::int32_t LargestMessage() const override;
  std::int32_t freeSpace() const override;
  // The slot of an id, or null when it is free or out of range.
  const StreamSlot* slotAt(int id) const;
  int slotCount() const { return static_cast<int>(slots.size()); }

  // The stream interface.
  std::int32_t write(const void* data, std::uint32_t n) override;
  std::int32_t read(void* dest, std::uint32_t n) override;
  std::int32_t putByte(std::uint8_t value) override;
  std::int32_t putShort(std::uint16_t value) override;
  std::int32_t putInt(std::uint32_t value) override;
  std::int32_t putFloat(float value) override;
  std::int32_t putString(const char* text) override;
  std::int32_t writePath(const char* path) override;
  std::uint8_t getByte() override;
  std::int32_t getShort() override;
  std::int32_t getInt() override;
  float getFloat() override;
  const char* getString() override;
  std::int32_t getSize() override;
  const char* getText() override;

  // The slot whose code runs now (the sender id of what is posted meanwhile), else 0.
  std::int32_t currentIndex = 0;
  // Of the message being delivered.
  std::int32_t senderId = 0;
  std::int32_t payloadLength = 0;
  // The queued messages; the ring is the bus's own (bus/message_ring.h).
  std::unique_ptr<MessageRing> ring;
  HWND owner = nullptr;
  // The last status of writePath, putString, a refused message or a stream's onMessage.
  std::int32_t status = 0;

 private:
  // Marks a slot busy for the length of a call into it (see StreamSlot::busy).
  class SlotUse {
   public:
    SlotUse(VXQManager& bus, StreamSlot* slot) : bus_(bus), slot_(slot) { ++slot_->busy; }
    ~SlotUse() {
      if (--slot_->busy == 0 && slot_->retired) bus_.releaseRetired(slot_);
    }
    SlotUse(const SlotUse&) = delete;
    SlotUse& operator=(const SlotUse&) = delete;

   private:
    VXQManager& bus_;
    StreamSlot* slot_;
  };

  // Finds the id for a new slot and logs the registration; grows the table when needed.
  int reserveSlotId();
  // Makes the slot `id` and calls the stream's init; on failure frees the slot.
  std::int32_t openSlot(int id, std::unique_ptr<StreamSlot> slot, const std::string& boxName);
  void freeSlot(int id);
  void removeAllStreams();
  void releaseRetired(StreamSlot* slot);
  // Destroys a freed slot (deletes an owned stream, unloads its library).
  void destroySlot(std::unique_ptr<StreamSlot> slot);
  const char* currentSlotName() const;

  std::int32_t deliverBatch();
  void deliverRecord(std::int32_t sender, char* pathText, std::int32_t payload);
  void captureMessage();
  void sysMessage();
  void replayEvent(const char* name);

  // Drops the open message after a put failed: nothing of it is delivered, and the
  // values put after it are refused until the next writePath.
  std::int32_t refuseMessage(std::int32_t failure);

  std::vector<std::unique_ptr<StreamSlot>> slots;
  char text_[256] = {};
  std::vector<std::unique_ptr<waitBlock>> waitBlocks;
  waitBlock* captureBlock = nullptr;

  std::vector<std::unique_ptr<StreamSlot>> retired_;
  // What `path` shows when the context it pointed at is gone.
  MessagePath idlePath_{16};
  std::function<void()> redrawHandler_;
  // The path of the open message, for the report when it is refused.
  char openPath_[256] = {};
  bool refusing_ = false;
  bool delivering_ = false;
};
