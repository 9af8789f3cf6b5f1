// Finds scene records by their exact name in one pass of hashing instead of a scan per
// record; when several records share a name the lowest index wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vxq/entry_types.h"

class NameIndex {
 public:
  // Forgets every name, keeping the memory for the next load.
  void Clear() {
    for (Slot& slot : slots_) slot.used = false;
    count_ = 0;
    emptyIndex_ = kNoIndex;
    lastKnown_ = false;
  }
  // Makes room for `names` names at once, so the slots are allocated once for them all.
  void Reserve(std::size_t names) {
    std::size_t slots = slots_.empty() ? 16 : slots_.size();
    while (4 * names > 3 * slots) slots *= 2;
    if (slots != slots_.size()) Rehash(slots);
  }
  // Records `name` for `index` unless a lower index already holds it (call in
  // ascending index order).
  void Add(std::string_view name, std::uint16_t index) {
    lastKnown_ = false;
    if (name.empty()) {
      if (emptyIndex_ == kNoIndex) emptyIndex_ = index;
      return;
    }
    // At most three slots in four are used, so a probe soon meets a free one.
    if (4 * (count_ + 1) > 3 * slots_.size()) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const std::size_t hash = Hash(name);
    for (std::size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      Slot& slot = slots_[at];
      if (!slot.used) {
        slot.hash = hash;
        slot.name.assign(name);
        slot.index = index;
        slot.used = true;
        ++count_;
        return;
      }
      if (slot.hash == hash && slot.name == name) return;
    }
  }
  // The index of the first record so named, or kNoIndex.
  std::uint16_t Find(std::string_view name) const {
    // Links to no record are empty names: they are answered without hashing.
    if (name.empty()) return emptyIndex_;
    if (count_ == 0) return kNoIndex;
    const std::size_t hash = Hash(name);
    for (std::size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      const Slot& slot = slots_[at];
      if (!slot.used) return kNoIndex;
      if (slot.hash == hash && slot.name == name) return slot.index;
    }
  }
  // Find for a name that is often asked several times in a row: the last name asked this
  // way is answered again without a lookup.
  std::uint16_t FindRepeated(std::string_view name) {
    if (!lastKnown_ || name != lastName_) {
      lastName_.assign(name);
      lastIndex_ = Find(name);
      lastKnown_ = true;
    }
    return lastIndex_;
  }

 private:
  // The names live in one array probed from their hash onwards: a lookup reads one or two
  // neighbouring slots instead of following a chain of separately allocated nodes.
  struct Slot {
    std::size_t hash = 0;
    std::string name;
    std::uint16_t index = kNoIndex;
    bool used = false;
  };
  static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  std::size_t Mask() const { return slots_.size() - 1; }
  // Moves every name into `slots` slots (a power of two).
  void Rehash(std::size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(slots_);
    for (Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t at = slot.hash & Mask();
      while (slots_[at].used) at = (at + 1) & Mask();
      slots_[at] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;                // slots used
  std::uint16_t emptyIndex_ = kNoIndex;  // the first record with an empty name
  std::string lastName_;
  std::uint16_t lastIndex_ = kNoIndex;
  bool lastKnown_ = false;
};
