// Finds scene records by exact name through a hash index instead of a scan: the first
// record of a name is the one found. The index holds record numbers in an open-addressing
// table beside a copy of the names packed one after the other, so a look-up reads no
// record. It is built at the first look-up and again when the records are another block
// or count, or after Invalidate (a table loaded or renamed in the same block).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class RecordNameIndex {
 public:
  // The index of the first record whose `name` field is `name`, or -1.
  template <typename Record>
  std::int32_t Find(std::span<const Record> records, std::string_view name) {
    if (!built_ || data_ != records.data() || count_ != records.size()) Build(records);
    if (slots_.empty()) return -1;
    const std::size_t hash = HashOf(name);
    const auto tag = static_cast<std::uint8_t>(hash >> 56);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.record == kEmpty) return -1;
      if (slot.tag == tag && NameAt(slot) == name) return slot.record;
    }
  }
  void Invalidate() { built_ = false; }

  // A record's name: its fixed field up to the first NUL.
  template <typename Record>
  static std::string_view NameOf(const Record& record) {
    return std::string_view(record.name, strnlen(record.name, sizeof record.name));
  }

 private:
  // Records are numbered by u16 indices, 0xFFFF being none: it marks an empty slot.
  static constexpr std::uint16_t kEmpty = 0xFFFF;
  // Eight bytes, so that the slots of a large table stay in the cache.
  struct Slot {
    std::uint32_t nameStart;  // in names_
    std::uint16_t record;
    std::uint8_t nameLength;  // record names are shorter than 256
    std::uint8_t tag;         // the hash's top byte, compared before the name
  };
  std::string_view NameAt(const Slot& slot) const { return std::string_view(names_.data() + slot.nameStart, slot.nameLength); }
  static std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

  template <typename Record>
  void Build(std::span<const Record> records) {
    const std::size_t count = std::min<std::size_t>(records.size(), kEmpty);
    std::size_t capacity = 16;
    while (capacity < count + count / 2) capacity *= 2;
    slots_.assign(capacity, Slot{0, kEmpty, 0, 0});
    names_.clear();
    mask_ = capacity - 1;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = NameOf(records[i]).substr(0, 255);
      const std::size_t hash = HashOf(name);
      const auto tag = static_cast<std::uint8_t>(hash >> 56);
      std::size_t at = hash & mask_;
      bool held = false;
      for (; slots_[at].record != kEmpty; at = (at + 1) & mask_)
        if (slots_[at].tag == tag && NameAt(slots_[at]) == name) held = true;
      if (held) continue;  // the first record of a name stays
      slots_[at] = Slot{static_cast<std::uint32_t>(names_.size()), static_cast<std::uint16_t>(i),
                        static_cast<std::uint8_t>(name.size()), tag};
      names_.append(name);
    }
    data_ = records.data();
    count_ = records.size();
    built_ = true;
  }

  std::vector<Slot> slots_;
  std::string names_;
  std::size_t mask_ = 0;
  const void* data_ = nullptr;
  std::size_t count_ = 0;
  bool built_ = false;
};
