/*
 * Stores bus messages in a table's extension entry and posts them again later. A record is a
 * length byte, the path, a four-byte little-endian size and the payload. A writer calls attach,
 * then post for each message followed by put for its data, and reset at the end; the size is
 * filled in when the next post, attach or reset closes the record. Replay reads the records in
 * order with get and sends those a scene is allowed to send.
 */
#include "scene/extension/vxq_ext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "base/trace.h"
#include "bus/item_list.h"
#include "platform/le_bytes.h"
#include "settings/scene_message_context.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"
#include "vxq/dsk_table.h"

namespace {

constexpr std::size_t kFormatLimit = 1024;
constexpr std::int32_t kSizeBytes = 4;

}  // namespace

std::uint8_t* CVXQExt::Data(std::uint32_t& bytes) const {
  bytes = 0;
  if (!table || !table->Exists(table->extEntry)) return nullptr;
  const CDskEntry* entry = table->Entry(table->extEntry);
  bytes = entry->bytes;
  return static_cast<std::uint8_t*>(entry->data);
}

// Works out the payload size from the offsets: a 5-character path puts the size field at 6, and 12
// payload bytes move writeOffset to 22, so 22 - 6 - 4 = 12.
void CVXQExt::FinishRecord() {
  // A size field follows at least the length byte: at 0 no record is open.
  const std::int32_t size = writeOffset - openSize - kSizeBytes;
  if (openSize <= 0 || size < 0) return;
  std::uint8_t field[kSizeBytes];
  le::Put32(field, static_cast<std::uint32_t>(size));
  put(field, kSizeBytes, openSize);
}

void CVXQExt::attach(CDskTbl* tableIn) {
  FinishRecord();
  // Writing starts at offset 0, over whatever the entry already holds.
  readOffset = writeOffset = openSize = 0;
  table = tableIn;
}

void CVXQExt::reset() {
  std::uint32_t bytes;
  // Without an entry, the put in FinishRecord would create a new one.
  if (Data(bytes)) FinishRecord();
  readOffset = writeOffset = openSize = 0;
  table = nullptr;
}

int CVXQExt::post(const char* format, ...) {
  char path[kFormatLimit + 1];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(path, sizeof path, format, args);
  va_end(args);
  if (length < 0 || static_cast<std::size_t>(length) > SceneMessageContext::kMaxPathLength) {
    TraceMessage("CVXQExt: path too long, not stored\n");
    return 0;
  }
  FinishRecord();
  const std::uint8_t lengthByte = static_cast<std::uint8_t>(length);
  const std::uint8_t zero[kSizeBytes] = {};
  const std::int32_t start = writeOffset;
  if (put(&lengthByte, 1, -1) != 1 || put(path, length, -1) != length) {
    writeOffset = start;
    return 0;
  }
  openSize = writeOffset;
  if (put(zero, kSizeBytes, -1) != kSizeBytes) {
    // The record before was closed above, so stepping back loses nothing; openSize is cleared
    // because no size field stands there.
    writeOffset = start;
    openSize = 0;
    return 0;
  }
  return 1;
}

std::int32_t CVXQExt::put(const void* bytes, std::int32_t n, std::int32_t position) {
  if (n <= 0 || !table) return 0;
  // Only appending moves writeOffset; a given position overwrites in place. The 64-bit sum keeps
  // the end from overflowing before the check.
  const std::int64_t at = position < 0 ? writeOffset : position;
  const std::int64_t end = at + n;
  if (end > std::numeric_limits<std::int32_t>::max()) return 0;
  if (!table->Exists(table->extEntry)) {
    // A freed entry keeps its index; it is made again there.
    const CDskEntry* old = table->Entry(table->extEntry);
    if (old && old->count == 0 && old->bytes == 0) {
      if (!table->SetEntry(table->extEntry, 1, kExtensionBlockSize, kEntryExtension)) return 0;
    } else {
      const std::uint16_t index = table->Add(1, kExtensionBlockSize, kEntryExtension);
      if (index == kNoIndex) return 0;
      table->extEntry = index;
    }
  }
  std::uint32_t size = 0;
  Data(size);
  if (static_cast<std::uint64_t>(end) > size) {
    // One block beyond the whole ones: an end of 2.5 blocks gives 3, an end of exactly 2 also
    // gives 3.
    const std::uint32_t blocks = static_cast<std::uint32_t>(end / kExtensionBlockSize + 1);
    const std::uint32_t have = table->Entry(table->extEntry)->count;
    if (table->InsertElements(table->extEntry, kExtensionBlockSize, -1, blocks - have) == kNoIndex) return 0;
  }
  std::memcpy(Data(size) + at, bytes, static_cast<std::size_t>(n));
  if (position < 0) writeOffset = static_cast<std::int32_t>(end);
  return n;
}

std::int32_t CVXQExt::get(void* dest, std::int32_t n, std::int32_t position) {
  std::uint32_t size = 0;
  const std::uint8_t* data = Data(size);
  const std::int64_t at = position < 0 ? readOffset : position;
  if (!data || n <= 0 || at >= size) return 0;
  // A read across the end is cut short: 10 bytes asked with 3 left returns 3, which replay
  // compares with what it wanted.
  const std::int32_t got = static_cast<std::int32_t>(std::min<std::int64_t>(n, size - at));
  std::memcpy(dest, data + at, static_cast<std::size_t>(got));
  if (position < 0) readOffset += got;
  return got;
}

int CVXQExt::replay(IVXQManager& bus) {
  std::uint32_t size = 0;
  if (!Data(size)) return 0;
  SceneMessageContext context;
  for (;;) {
    std::uint8_t length = 0;
    if (get(&length, 1, -1) != 1 || length == 0) return 1;
    MessageItem item(std::string(length, '\0'));
    std::uint8_t sizeField[kSizeBytes];
    if (get(item.name.data(), length, -1) != length || get(sizeField, kSizeBytes, -1) != kSizeBytes) return 0;
    // A size field above 0x7FFFFFFF turns negative here and is refused below.
    const std::int32_t payload = static_cast<std::int32_t>(le::Get32(sizeField));
    TraceMessage("CVXQExt: read path %s size %d\n", item.name.c_str(), payload);
    // The size is checked against what the entry still holds before anything is allocated.
    if (payload < 0 || static_cast<std::uint32_t>(payload) > size - static_cast<std::uint32_t>(readOffset)) return 0;
    item.data.resize(static_cast<std::size_t>(payload));
    // The payload is read before the message is judged, so a skipped one leaves readOffset at the
    // next record.
    if (payload > 0 && get(item.data.data(), payload, -1) != payload) return 0;
    // A table comes from a file or the clipboard: it may only send what a scene may.
    if (item.name.front() != ':' || std::memchr(item.name.data(), 0, length) || !context.Accept(item)) {
      TraceMessage("CVXQExt: message %s not allowed in a scene, skipped\n", item.name.c_str());
      continue;
    }
    const std::int32_t status = item.post(bus);
    if (status != BUS_OK && status != BUS_E_EMPTY) {
      TraceMessage("CVXQExt: posting %s failed (%x), the rest is dropped\n", item.name.c_str(),
                   static_cast<unsigned>(status));
      return 0;
    }
  }
}

int ReplayAndDropExtension(CDskTbl& table, IVXQManager& bus) {
  CVXQExt ext;
  ext.attach(&table);
  const int result = ext.replay(bus);
  ext.reset();
  if (table.extEntry != kNoIndex && table.Entry(table.extEntry)) table.FreeEntry(table.extEntry);
  // The entry goes whatever the replay returned, so the same messages are not posted twice.
  table.extEntry = kNoIndex;
  return result;
}
