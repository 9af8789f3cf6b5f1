// Finds scene records by exact name through a hash index instead of a scan: the first
// record of a name is the one found. The index holds record numbers in an open-addressing
// table beside a copy of the names packed one after the other, so a look-up reads no
// record. It is built at the first look-up and again when the records are another block
// or count, or after Invalidate (a table loaded or renamed in the same block).
#pragma once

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
    const std::uint32_t hash = HashOf(name);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.record == kEmpty) return -1;
      if (slot.hash == hash && NameAt(slot) == name) return static_cast<std::int32_t>(slot.record);
    }
  }
  void Invalidate() { built_ = false; }

  // A record's name: its fixed field up to the first NUL.
  template <typename Record>
  static std::string_view NameOf(const Record& record) {
    return std::string_view(record.name, strnlen(record.name, sizeof record.name));
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    std::uint32_t hash;
    std::uint32_t record;
    std::uint32_t nameStart;  // in names_
    std::uint32_t nameLength;
  };
  std::string_view NameAt(const Slot& slot) const { return std::string_view(names_.data() + slot.nameStart, slot.nameLength); }
  static std::uint32_t HashOf(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
  }

  template <typename Record>
  void Build(std::span<const Record> records) {
    std::size_t capacity = 16;
    while (capacity < 2 * records.size()) capacity *= 2;
    slots_.assign(capacity, Slot{0, kEmpty, 0, 0});
    names_.clear();
    mask_ = capacity - 1;
    for (std::size_t i = 0; i < records.size() && i < kEmpty; ++i) {
      const std::string_view name = NameOf(records[i]);
      const std::uint32_t hash = HashOf(name);
      std::size_t at = hash & mask_;
      bool held = false;
      for (; slots_[at].record != kEmpty; at = (at + 1) & mask_)
        if (slots_[at].hash == hash && NameAt(slots_[at]) == name) held = true;
      if (held) continue;  // the first record of a name stays
      slots_[at] = Slot{hash, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size())};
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
