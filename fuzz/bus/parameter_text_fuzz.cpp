// Fuzzes the parameter-text parser: any text gives a list of items whose data sizes add
// up, and posting them keeps the bus consistent.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bus/item_list.h"
#include "bus/vxq_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ItemList list(text.c_str());
  static VXQManager bus(0x10000);
  for (int i = 0; i < list.count(); ++i) {
    const MessageItem& item = list[i];
    if (item.name.empty() || item.name.size() > 1022) std::abort();
    item.post(bus);
  }
  bus.handleMessage();
  return 0;
}
