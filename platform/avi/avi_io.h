// Where the AVI reader takes its bytes from and the writer puts them: the caller adapts
// its own file handle (a disk file, a memory block, an archive entry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class AviByteSource {
 public:
  virtual ~AviByteSource() = default;
  // Total bytes available.
  virtual uint64_t Size() = 0;
  // Exactly n bytes from `offset` into dst; false when fewer are there.
  virtual bool ReadAt(uint64_t offset, void* dst, size_t n) = 0;
};

class AviByteSink {
 public:
  virtual ~AviByteSink() = default;
  // n bytes at `offset`, overwriting or extending; false when they could not be written.
  virtual bool WriteAt(uint64_t offset, const void* src, size_t n) = 0;
};

// A source over a caller's block of memory, which must outlive it.
class AviMemorySource : public AviByteSource {
 public:
  AviMemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() override { return size_; }
  bool ReadAt(uint64_t offset, void* dst, size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    if (n != 0) std::memcpy(dst, data_ + offset, n);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};
