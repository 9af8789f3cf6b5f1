// The messages under the root "SYS", which the bus handles itself before the streams see them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/trace.h"
#include "bus/vxq_manager.h"

// deliverRecord rewinds the payload before this call and again for each stream, so reading the
// name here takes nothing away from them.
void VXQManager::sysMessage() {
  if (std::strcmp(path->get(0, MessagePath::kAbsolute), "SYS") != 0) return;
  const char* command = path->get(1, MessagePath::kAbsolute);
  if (std::strcmp(command, "REDRAW") == 0) {
    if (redrawHandler_) redrawHandler_();
    return;
  }
  const bool wait = std::strcmp(command, "WAIT") == 0;
  if (!wait && std::strcmp(command, "EVENT") != 0) return;
  const std::string name = getString();
  if (name.empty()) return;

  if (!wait) {
    TraceMessage("VXQManager::sysMessage EVENT %s\n", name.c_str());
    replayEvent(name.c_str());
    return;
  }
  TraceMessage("VXQManager::sysMessage WAIT  %s size=%d\n", name.c_str(), static_cast<int>(waitBlocks.size()));
  const auto found = std::find_if(waitBlocks.begin(), waitBlocks.end(),
                                  [&name](const std::unique_ptr<waitBlock>& b) { return b->name == name; });
  // A name already waited for extends its block. From here deliverRecord stores the rest of the
  // batch in captureBlock instead of delivering it, even an EVENT of the same name; handleMessage
  // clears the pointer after the batch.
  if (found != waitBlocks.end()) {
    captureBlock = found->get();
  } else {
    // The list holds pointers, so captureBlock stays valid when the vector grows.
    waitBlocks.push_back(std::make_unique<waitBlock>(name));
    captureBlock = waitBlocks.back().get();
  }
  TraceMessage("VXQManager::sysMessage WAIT  waitBlock = %lX\n",
               static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(captureBlock)));
}

// Posts the captured messages again from outside any stream, with absolute paths; they
// arrive in the next batch. The block is used up.
void VXQManager::replayEvent(const char* name) {
  const auto found = std::find_if(waitBlocks.begin(), waitBlocks.end(),
                                  [name](const std::unique_ptr<waitBlock>& b) { return b->name == name; });
  if (found == waitBlocks.end()) return;
  // Taking the block out of the list first ends its life with this call, so a second EVENT of the
  // name finds nothing unless a new WAIT came between.
  std::unique_ptr<waitBlock> block = std::move(*found);
  waitBlocks.erase(found);

  const std::int32_t caller = currentIndex;
  // writePath stores currentIndex as the sender id, so it is 0 just for the replay and put back
  // afterwards.
  currentIndex = 0;
  for (int i = 0; i < block->count(); ++i) {
    const MessageItem& item = (*block)[i];
    TraceMessage("VXQManager::%s (%d) <--- %s\n", item.name.c_str(), item.size(), block->name.c_str());
    // The leading ':' makes parse start at the root, whatever context the sender has.
    writePath((":" + item.name).c_str());
    if (item.size() > 0) write(item.data.data(), static_cast<std::uint32_t>(item.size()));
  }
  currentIndex = caller;
}
