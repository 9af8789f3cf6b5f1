// Named bus payloads: a MessageItem is one message (path and encoded values), an ItemList
// an ordered list of them, built from a parameter text or filled with captured messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IVXQManager;

class MessageItem {
 public:
  MessageItem() = default;
  explicit MessageItem(std::string nameIn) : name(std::move(nameIn)) {}

  std::int32_t size() const { return static_cast<std::int32_t>(data.size()); }
  // Posts the item: writePath(name), then its data when there is any. Returns the first
  // failing status, else the status of the last write.
  std::int32_t post(IVXQManager& bus) const;

  // A bus path; empty for none.
  std::string name;
  // The payload, encoded as the bus's put operations write it.
  std::vector<std::uint8_t> data;
};

class ItemList {
 public:
  ItemList() = default;
  // The items of a parameter text; an empty list for null. Parsing never fails: whatever
  // does not fit the grammar becomes names or strings.
  //   "DATA.NODE.Door.HIDE = 1; DATA.MATERIAL.Wood.ROTATE = 90.0"
  explicit ItemList(const char* text);

  int count() const { return static_cast<int>(items.size()); }
  const MessageItem& operator[](int index) const { return items[index]; }
  MessageItem& operator[](int index) { return items[index]; }
  void append(MessageItem item) { items.push_back(std::move(item)); }

 private:
  std::vector<MessageItem> items;
};

// A list of messages captured by the bus under a name, replayed when an event of that
// name arrives.
class waitBlock : public ItemList {
 public:
  explicit waitBlock(std::string nameIn) : name(std::move(nameIn)) {}
  std::string name;
};
