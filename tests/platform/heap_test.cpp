/*
 * Tests zero-filled heap blocks that remember their requested size, and two helpers that turn a
 * failed allocation into a false result. The block tests go through allocating, resizing and
 * freeing; the helper tests use a vector whose allocator runs short at a fixed size, so failure
 * needs no real memory shortage.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Checks the half-open range from `from` up to but not including `to`, so a test can skip the
// bytes it filled itself.
bool AllZero(const void* p, std::size_t from, std::size_t to) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (std::size_t i = from; i < to; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

}  // namespace

TEST(Heap, BlocksAreZeroedAndKnowTheirSize) {
  void* p = HeapAllocZeroed(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapBlockSize(p), 100u);
  EXPECT_TRUE(AllZero(p, 0, 100));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
  // Null is a valid argument for both calls: it has size 0, and freeing it does nothing.
  EXPECT_EQ(HeapBlockSize(nullptr), 0u);
  HeapFree(p);
  HeapFree(nullptr);
}

TEST(Heap, GrowingZeroesOnlyTheNewBytesAndShrinkingKeepsThePrefix) {
  auto* p = static_cast<unsigned char*>(HeapAllocZeroed(16));
  std::memset(p, 0xAB, 16);
  // Shrink first so the later growth must clear bytes that once held data.
  p = static_cast<unsigned char*>(HeapReallocZeroed(p, 8));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapBlockSize(p), 8u);
  p = static_cast<unsigned char*>(HeapReallocZeroed(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapBlockSize(p), 4096u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0xAB) << i;
  EXPECT_TRUE(AllZero(p, 8, 4096));
  HeapFree(p);
}

TEST(Heap, NullReallocAllocatesAndAnImpossibleSizeLeavesTheBlock) {
  auto* p = static_cast<unsigned char*>(HeapReallocZeroed(nullptr, 32));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 0, 32));
  p[0] = 7;
  EXPECT_EQ(HeapAllocZeroed(SIZE_MAX), nullptr);
  // The result goes to the check and not into p, because a failed resize leaves the old block
  // alive and still owned by the caller.
  EXPECT_EQ(HeapReallocZeroed(p, SIZE_MAX - 4), nullptr);
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(HeapBlockSize(p), 32u);
  HeapFree(p);
}

// An allocator that refuses blocks of more than 16 elements, as a short heap would.
template <typename T>
struct SixteenAtMost {
  using value_type = T;
  SixteenAtMost() = default;
  // Containers may rebind an allocator to another element type, which needs this converting
  // constructor.
  template <typename U>
  SixteenAtMost(const SixteenAtMost<U>&) {}
  T* allocate(std::size_t n) {
    if (n > 16) throw std::bad_alloc();
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
  // Allocators without state compare equal, so memory from one may be released through another.
  bool operator==(const SixteenAtMost&) const = default;
};

TEST(Heap, TryResizeReportsShortMemoryAndKeepsTheContents) {
  std::vector<std::uint8_t, SixteenAtMost<std::uint8_t>> bytes(4, 7);
  ASSERT_TRUE(TryResize(bytes, 16));
  EXPECT_EQ(bytes[3], 7);
  EXPECT_EQ(bytes[15], 0);
  // The vector already holds 16 elements, so the 17th needs a larger block, which the allocator
  // refuses.
  EXPECT_FALSE(TryResize(bytes, 17));
  EXPECT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[0], 7);
}

TEST(Heap, TryAllocatingReportsShortMemoryAndLetsOtherFailuresThrough) {
  std::vector<std::uint8_t, SixteenAtMost<std::uint8_t>> bytes;
  EXPECT_TRUE(TryAllocating([&] { bytes.reserve(16); }));
  EXPECT_FALSE(TryAllocating([&] { bytes.reserve(17); }));
  EXPECT_EQ(bytes.capacity(), 16u) << "a failed step keeps what was there";
  // Only short memory becomes false; a length_error is a different failure and must reach the
  // caller.
  EXPECT_THROW(TryAllocating([] { throw std::length_error("not memory"); }), std::length_error);
}
