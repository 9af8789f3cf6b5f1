/*
 * Keeps the table of streams, where an id is an index and a freed entry stays null until it is
 * reused. Both ways of registering find an id, build a slot and end in openSlot, which fills the
 * entry before it runs the stream's init. Removal goes through freeSlot: out of the table, close,
 * then destroy, or park in retired_ while calls into the slot are under way. The last SlotUse to
 * end releases a parked slot, so a slot pointer held across a stream call may be stale afterwards.
 */
#include "bus/vxq_manager.h"

#include <algorithm>
#include <cstring>

#include "base/trace.h"
#include "bus/message_ring.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "vxq/bus_plugin.h"
#include "vxq/bus_status.h"

VXQManager::VXQManager(std::int32_t ringBytes) : ring(std::make_unique<MessageRing>("", ringBytes)) {
  slots.push_back(std::make_unique<StreamSlot>("", ""));
  path = &idlePath_;
}

VXQManager::~VXQManager() {
  removeAllStreams();
  // Drops the slot 0 that removeAllStreams has just made again.
  slots.clear();
  path = nullptr;
}

std::int64_t VXQManager::MessageCost(std::uint32_t pathLength, std::uint32_t payloadBytes) const {
  return MessageRing::messageCost(pathLength, payloadBytes);
}

std::int32_t VXQManager::LargestMessage() const { return ring->largestMessage(); }

std::int32_t VXQManager::freeSpace() const { return ring->freeSpace(); }

std::int32_t VXQManager::setOwner(HWND window) {
  owner = window;
  return BUS_OK;
}

const StreamSlot* VXQManager::slotAt(int id) const {
  return id >= 0 && id < slotCount() ? slots[id].get() : nullptr;
}

const char* VXQManager::currentSlotName() const {
  const StreamSlot* slot = slotAt(currentIndex);
  return slot ? slot->name.c_str() : "";
}

int VXQManager::reserveSlotId() {
  // Entry 0 is the bus's own, so the search starts at 1 and takes the lowest free id: with 0, 1
  // and 3 in use it returns 2.
  for (int id = 1; id < slotCount(); ++id) {
    if (!slots[id]) return id;
  }
  slots.emplace_back();
  return slotCount() - 1;
}

std::int32_t VXQManager::addStream(const char* name, BusStream* stream, const char* kind) {
  if (!stream) return BUS_E_EMPTY;
  const std::string streamName = name ? name : "";
  const int id = reserveSlotId();
  TraceMessage("VXQManager::addStream %8s (id=%d)\n", streamName.c_str(), id);
  // A duplicate name is only logged; both streams stay registered, and deleteStream by name frees
  // the lower id first.
  for (int other = 0; other < slotCount(); ++other) {
    if (other != id && slots[other] && slots[other]->name == streamName) {
      TraceMessage("VXQManager::addStream ambigious name %s (id=%d)\n", streamName.c_str(), other);
    }
  }
  // The kind is known before init, so a failed registration frees the stream as its
  // caller handed it over: a stream with a kind (the render object) is never deleted.
  auto slot = std::make_unique<StreamSlot>(streamName, kind ? kind : "");
  slot->stream = stream;
  return openSlot(id, std::move(slot), streamName);
}

std::int32_t VXQManager::addStream(const char* name, const char* file) {
  const std::string streamName = name ? name : "";
  const std::string fileName = file && *file ? file : streamName;
  const int id = reserveSlotId();
  TraceMessage("VXQManager::addStream %8s %s (id=%d)\n", streamName.c_str(), fileName.c_str(), id);
  for (int other = 0; other < slotCount(); ++other) {
    const StreamSlot* slot = slots[other].get();
    if (other == id || !slot) continue;
    if (slot->name == streamName) {
      TraceMessage("VXQManager::addStream ambigios name %s (%s & %s)\n", streamName.c_str(), fileName.c_str(),
                   slot->kind.c_str());
    }
    if (slot->kind == fileName) {
      TraceMessage("VXQManager::addStream ambigios type %s (%s & %s)\n", fileName.c_str(), streamName.c_str(),
                   slot->name.c_str());
    }
  }

  // A name without an extension names a stream plug-in; only its file part is looked at,
  // so a dot in a folder name does not count.
  std::string library = fileName;
  const std::size_t slash = library.rfind('/');
  // For example "plug.v2/radar" becomes "plug.v2/radar.dlf", while "radar.bin" stays as it is.
  if (library.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) library += ".dlf";

  auto slot = std::make_unique<StreamSlot>(streamName, fileName);
  BusStream* stream = nullptr;
  if (slot->module.Load(library)) {
    const auto getDesc = reinterpret_cast<GetVXQDescFunction>(slot->module.Symbol(kGetVXQDescExport));
    if (!getDesc) {
      slot->module.Unload();
      TraceMessage("VXQManager::can't open dll %s\n", library.c_str());
    } else if (IVXQDesc* desc = getDesc()) {
      stream = desc->GetPluginStream();
    }
  }
  // One test covers a library that did not load, a missing export, a null descriptor and a null
  // stream.
  if (!stream) {
    TraceMessage("VXQManager::invalid format %s\n", library.c_str());
    return -1;  // the slot goes with its library; the table entry stays empty
  }
  slot->stream = stream;
  return openSlot(id, std::move(slot), library);
}

std::int32_t VXQManager::openSlot(int id, std::unique_ptr<StreamSlot> slot, const std::string& boxName) {
  StreamSlot* opened = slot.get();
  // The entry is filled before init, so the stream can already be found, or deleted, by what its
  // init calls.
  slots[id] = std::move(slot);
  opened->stream->manager = this;
  int result;
  {
    // If init deletes its own stream, busy is 1, so freeSlot parks the slot and it is destroyed at
    // the end of this block.
    SlotUse use(*this, opened);
    result = opened->stream->init(opened->name.c_str(), owner);
  }
  if (result == 0) return BUS_OK;
  ShowMessageBox(owner, boxName + " Initialization failed!", ApplicationTitle(), MB_OK | MB_ICONERROR);
  // The slot may be gone by now, so its address is compared but not followed; an entry that init
  // emptied or refilled is left alone.
  if (slotAt(id) == opened) freeSlot(id);
  return -1;
}

std::int32_t VXQManager::deleteStream(const char* name) {
  const std::string streamName = name ? name : "";
  TraceMessage("VXQManager::deleteStream %s\n", streamName.c_str());
  if (streamName.empty()) {
    removeAllStreams();
    return BUS_OK;
  }
  for (int id = 0; id < slotCount(); ++id) {
    if (slots[id] && slots[id]->name == streamName) {
      freeSlot(id);
      return BUS_OK;
    }
  }
  return -1;
}

std::int32_t VXQManager::deleteStream(BusStream* stream) {
  if (!stream) {
    removeAllStreams();
    return BUS_OK;
  }
  // The stream is not null here, so slot 0, which has none, cannot match.
  for (int id = 0; id < slotCount(); ++id) {
    if (slots[id] && slots[id]->stream == stream) {
      TraceMessage("VXQManager::deleteStream %s\n", slots[id]->name.c_str());
      freeSlot(id);
      return BUS_OK;
    }
  }
  return -1;
}

void VXQManager::freeSlot(int id) {
  std::unique_ptr<StreamSlot> slot = std::move(slots[id]);
  if (!slot) return;
  // Out of the table first: the stream's close may post, register or delete streams.
  slot->retired = true;
  slot->closeStream();
  if (slot->busy > 0) {
    retired_.push_back(std::move(slot));
  } else {
    destroySlot(std::move(slot));
  }
}

void VXQManager::releaseRetired(StreamSlot* slot) {
  const auto it = std::find_if(retired_.begin(), retired_.end(),
                               [slot](const std::unique_ptr<StreamSlot>& s) { return s.get() == slot; });
  if (it == retired_.end()) return;
  // Taken out of the list before it is destroyed: a stream's destructor may call the bus and
  // change retired_, which could invalidate the iterator.
  std::unique_ptr<StreamSlot> released = std::move(*it);
  retired_.erase(it);
  destroySlot(std::move(released));
}

void VXQManager::destroySlot(std::unique_ptr<StreamSlot> slot) {
  // Must come before the reset, which destroys the context that path may point into.
  if (path == &slot->context) path = &idlePath_;
  slot.reset();
}

// Slot 0 is made again, so posts from outside any stream keep their context.
void VXQManager::removeAllStreams() {
  // The count is read again on each pass, so a stream that a close registers at a higher id is
  // closed too.
  for (int id = 0; id < slotCount(); ++id) freeSlot(id);
  slots.clear();
  slots.push_back(std::make_unique<StreamSlot>("", ""));
}
