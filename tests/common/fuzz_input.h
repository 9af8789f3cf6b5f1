// A fuzz target's input read front to back as raw values; once it runs out, what is still
// asked for reads as zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Whether every byte has been read.
  bool Empty() const { return size_ == 0; }
  std::uint8_t Byte() { return Take<std::uint8_t>(); }
  template <typename T>
  T Take() {
    T value{};
    Bytes(&value, sizeof value);
    return value;
  }
  void Bytes(void* out, std::size_t n) {
    if (n == 0) return;
    std::memset(out, 0, n);
    const std::size_t have = n < size_ ? n : size_;
    if (have > 0) std::memcpy(out, data_, have);
    data_ += have;
    size_ -= have;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};
