// Builds binary 3D record streams byte by byte for the loader tests: the banner, the
// slots record, descriptors in the older 13-byte or the current 19-byte form with their
// data records, any other record, and the end record.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class RecordStream {
 public:
  RecordStream& Record(std::uint16_t code, const std::vector<std::uint8_t>& body) {
    return Head(code, std::uint32_t(body.size())).Bytes(body);
  }
  RecordStream& Head(std::uint16_t code, std::uint32_t length) {
    U16(code);
    return U32(length);
  }
  RecordStream& Banner(const std::string& text = "VIEWER DATA VER 98.02.01") {
    std::vector<std::uint8_t> body(text.begin(), text.end());
    body.push_back(0);
    return Record(1, body);
  }
  RecordStream& Slots(std::uint16_t directory) { return Record(2, {std::uint8_t(directory), std::uint8_t(directory >> 8)}); }
  // An older descriptor (index, u16 count, bytes, u8 type) and its data record.
  RecordStream& OldEntry(std::uint16_t index, std::uint16_t count, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    Head(100, 13).U16(index).U16(count).U32(std::uint32_t(data.size())).U8(type).U32(0);
    return Record(1000, data);
  }
  // A current descriptor; the data record follows when `data` is not empty.
  RecordStream& Entry(std::uint16_t index, std::uint32_t count, std::uint32_t bytes, std::uint16_t type,
                      std::uint16_t flags, std::uint8_t layout, const std::vector<std::uint8_t>& data) {
    Head(100, 19).U16(index).U32(count).U32(bytes).U16(type).U16(flags).U8(layout).U32(0);
    return data.empty() ? *this : Record(1000, data);
  }
  RecordStream& End() { return Head(0xFFFF, 0); }

  RecordStream& U8(std::uint8_t v) { return Bytes({v}); }
  RecordStream& U16(std::uint16_t v) { return Bytes({std::uint8_t(v), std::uint8_t(v >> 8)}); }
  RecordStream& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
  RecordStream& Bytes(const std::vector<std::uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }

  std::vector<std::uint8_t> bytes;
};

// Little-endian bytes put into a record being built.
inline void Put(std::vector<std::uint8_t>& r, std::size_t at, const void* value, std::size_t n) {
  std::memcpy(r.data() + at, value, n);
}
template <typename T>
void PutValue(std::vector<std::uint8_t>& r, std::size_t at, T value) {
  Put(r, at, &value, sizeof value);
}

// A directory entry (tag, slot) pairs: tag 2 names the directory itself.
inline std::vector<std::uint8_t> Directory(std::uint16_t own, std::vector<std::pair<std::uint16_t, std::uint16_t>> tags) {
  tags.insert(tags.begin(), {2, own});
  std::vector<std::uint8_t> out;
  for (const auto& [tag, value] : tags)
    for (std::uint16_t v : {tag, value}) out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  return out;
}
