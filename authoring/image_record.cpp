/*
 * Keeps pixels behind one pointer, aimed either into the block's own vector or at a caller's
 * memory; resizing and copying reset first, so a failure leaves the block empty.
 */
#include "authoring/image_record.h"

#include <cstring>

#include "imaging/image/img_codec.h"
#include "platform/heap.h"

RgbBuffer& RgbBuffer::operator=(const RgbBuffer& other) {
  if (this == &other) return *this;
  reset();
  if (other.data && resize(other.width, other.height)) {
    // The size comes from this block's new vector, since a borrowing source has an empty one.
    std::memcpy(data, other.data, owned_.size());
  }
  return *this;
}

void RgbBuffer::reset() {
  owned_.clear();
  owned_.shrink_to_fit();
  width = height = 0;
  borrowed = 1;
  data = nullptr;
}

bool RgbBuffer::resize(std::int32_t w, std::int32_t h, std::uint8_t* borrowedData) {
  reset();
  if (borrowedData) {
    width = w;
    height = h;
    data = borrowedData;
    return true;
  }
  if (w <= 0 || h <= 0) return true;
  // Two 31-bit sides times 3 stay below 2^64, so the product cannot wrap before the limit check.
  const std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(h) * 3;
  if (bytes > MaxImageBytes()) return false;
  // reset() emptied the buffer, so the new bytes are all zero.
  if (!TryResize(owned_, static_cast<std::size_t>(bytes))) return false;
  width = w;
  height = h;
  borrowed = 0;
  data = owned_.data();
  return true;
}
