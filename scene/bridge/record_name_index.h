// Finds scene records by exact name through a hash index instead of a scan: the first
// record of a name is the one found. The index is built at the first look-up and again
// when the records are another block or count, or after Invalidate (a table loaded into
// the same block); a record found is checked against the name before it is returned.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

class RecordNameIndex {
 public:
  // The index of the first record whose `name` field is `name`, or -1.
  template <typename Record>
  std::int32_t Find(std::span<const Record> records, std::string_view name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!built_ || data_ != records.data() || count_ != records.size()) Build(records);
      const auto found = index_.find(name);
      if (found == index_.end()) return -1;
      if (found->second < records.size() && NameOf(records[found->second]) == name)
        return static_cast<std::int32_t>(found->second);
      built_ = false;  // a name changed in place: build again and look once more
    }
    return -1;
  }
  void Invalidate() { built_ = false; }

  // A record's name: its fixed field up to the first NUL.
  template <typename Record>
  static std::string_view NameOf(const Record& record) {
    return std::string_view(record.name, strnlen(record.name, sizeof record.name));
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  template <typename Record>
  void Build(std::span<const Record> records) {
    index_.clear();
    index_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) index_.try_emplace(std::string(NameOf(records[i])), i);
    data_ = records.data();
    count_ = records.size();
    built_ = true;
  }

  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
  const void* data_ = nullptr;
  std::size_t count_ = 0;
  bool built_ = false;
};
