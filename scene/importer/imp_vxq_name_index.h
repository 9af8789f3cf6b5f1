// Finds scene records by their exact name in one pass of hashing instead of a scan per
// record; when several records share a name the lowest index wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vxq/entry_types.h"

class NameIndex {
 public:
  void Clear() {
    indices_.clear();
    emptyIndex_ = kNoIndex;
    lastKnown_ = false;
  }
  // Records `name` for `index` unless a lower index already holds it (call in
  // ascending index order).
  void Add(std::string_view name, std::uint16_t index) {
    lastKnown_ = false;
    if (name.empty()) {
      if (emptyIndex_ == kNoIndex) emptyIndex_ = index;
    } else {
      indices_.try_emplace(std::string(name), index);
    }
  }
  // The index of the first record so named, or kNoIndex.
  std::uint16_t Find(std::string_view name) const {
    // Links to no record are empty names: they are answered without hashing.
    if (name.empty()) return emptyIndex_;
    const auto it = indices_.find(name);
    return it == indices_.end() ? kNoIndex : it->second;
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
  // Hashes names held and looked for alike, so a lookup makes no string.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, std::uint16_t, NameHash, std::equal_to<>> indices_;  // names not empty
  std::uint16_t emptyIndex_ = kNoIndex;  // the first record with an empty name
  std::string lastName_;
  std::uint16_t lastIndex_ = kNoIndex;
  bool lastKnown_ = false;
};
