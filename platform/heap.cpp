#include "platform/heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Every block starts with a header holding the requested size; the header is as large
// as the strictest alignment so the caller's bytes stay aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
};

BlockHeader* HeaderOf(void* p) { return static_cast<BlockHeader*>(p) - 1; }
const BlockHeader* HeaderOf(const void* p) { return static_cast<const BlockHeader*>(p) - 1; }

bool TooLarge(std::size_t n) { return n > SIZE_MAX - sizeof(BlockHeader); }

}  // namespace

void* HeapAllocZeroed(std::size_t n) {
  if (TooLarge(n)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + n));
  if (!header) return nullptr;
  header->size = n;
  return header + 1;
}

void* HeapReallocZeroed(void* p, std::size_t n) {
  if (!p) return HeapAllocZeroed(n);
  if (TooLarge(n)) return nullptr;
  const std::size_t old = HeaderOf(p)->size;
  auto* header = static_cast<BlockHeader*>(std::realloc(HeaderOf(p), sizeof(BlockHeader) + n));
  if (!header) return nullptr;
  header->size = n;
  if (n > old) std::memset(reinterpret_cast<unsigned char*>(header + 1) + old, 0, n - old);
  return header + 1;
}

void HeapFree(void* p) {
  if (p) std::free(HeaderOf(p));
}

std::size_t HeapBlockSize(const void* p) { return p ? HeaderOf(p)->size : 0; }
