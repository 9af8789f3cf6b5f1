// A page's private copy of one entry of a desk: the whole records the entry's block
// holds (never more than its count, never past its bytes), written back over the entry
// when the sheet closes with OK. An entry without records gives an empty copy, and
// every access through it does nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vxq/dsk_table.h"

template <typename Record>
class EntryCopy {
 public:
  EntryCopy(CDskTbl* desk, std::uint16_t entry) : desk_(desk), entry_(entry) {
    if (!desk_) return;
    const std::span<const Record> records = desk_->Records<Record>(entry_);
    records_.assign(records.begin(), records.end());
  }

  std::size_t Count() const { return records_.size(); }
  bool Empty() const { return records_.empty(); }
  // Record `index` of the copy, null past its end.
  Record* At(std::size_t index) { return index < records_.size() ? &records_[index] : nullptr; }
  std::span<Record> All() { return records_; }

  // Copies the records back over the desk's entry (the entry still holding as many).
  void WriteBack() {
    if (records_.empty() || !desk_) return;
    const std::span<Record> target = desk_->Records<Record>(entry_);
    if (target.size() != records_.size()) return;
    std::copy(records_.begin(), records_.end(), target.begin());
  }

 private:
  CDskTbl* desk_;
  std::uint16_t entry_;
  std::vector<Record> records_;
};
