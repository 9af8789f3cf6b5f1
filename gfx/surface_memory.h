// The bytes of a surface: zero-filled when first used, unless the first user writes every
// pixel anyway (a texture load, a write-only lock of the whole surface, a restore), so a
// texture made from a picture is not written twice. Internal to the graphics layer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace gfx {

class SurfaceMemory {
 public:
  SurfaceMemory() = default;
  // Rows of pitch bytes, rowBytes of them pixels. Throws std::bad_alloc when memory is short.
  SurfaceMemory(std::size_t rows, std::size_t pitch, std::size_t rowBytes)
      : bytes_(new std::uint8_t[rows * pitch]), rows_(rows), pitch_(pitch), rowBytes_(rowBytes) {}

  std::size_t Size() const { return rows_ * pitch_; }
  // The bytes, all zero if nothing wrote them yet.
  std::uint8_t* Data() {
    if (unused_) {
      std::fill_n(bytes_.get(), Size(), std::uint8_t{0});
      unused_ = false;
    }
    return bytes_.get();
  }
  // The bytes for a caller that writes every pixel before anything reads them: only the
  // bytes between rows are zero-filled first, if nothing wrote the bytes yet.
  std::uint8_t* DataToOverwrite() {
    if (unused_) {
      for (std::size_t row = 0; row < rows_ && rowBytes_ < pitch_; ++row)
        std::fill_n(bytes_.get() + row * pitch_ + rowBytes_, pitch_ - rowBytes_, std::uint8_t{0});
      unused_ = false;
    }
    return bytes_.get();
  }
  void swap(SurfaceMemory& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(rows_, other.rows_);
    std::swap(pitch_, other.pitch_);
    std::swap(rowBytes_, other.rowBytes_);
    std::swap(unused_, other.unused_);
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;  // left uninitialised until first use
  std::size_t rows_ = 0, pitch_ = 0, rowBytes_ = 0;
  bool unused_ = true;
};

}  // namespace gfx
