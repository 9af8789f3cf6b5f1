#include "platform/heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace {

// Every block starts with a header holding the requested size; the header is as large
// as the strictest alignment so the caller's bytes stay aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
};

BlockHeader* HeaderOf(void* p) { return static_cast<BlockHeader*>(p) - 1; }
const BlockHeader* HeaderOf(const void* p) { return static_cast<const BlockHeader*>(p) - 1; }

bool TooLarge(std::size_t n) { return n > SIZE_MAX - sizeof(BlockHeader); }

// Blocks from this size on (whole pictures, texture entries) are asked to be backed by
// large pages where the system offers them: filling one then takes one page fault per
// 2 MB instead of one per 4 KB. Only a hint: nothing changes when it is not taken.
constexpr std::size_t kLargeBlock = std::size_t(4) << 20;

// Gives the system `advice` for the whole pages within the n bytes at p.
void AdvisePagesWithin(void* p, std::size_t n, int advice) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + n) / page * page;
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, advice);
}

void PreferLargePages(void* block, std::size_t n) { AdvisePagesWithin(block, n, MADV_HUGEPAGE); }

// The heap itself grows by moving the program break, in steps of at least kGrowthStep.
// Every stretch it grows into is asked to be backed by large pages before anything is
// written there, so a loaded scene table's many small blocks cost one page fault per
// 2 MB too. Only whole 2 MB pages inside the heap can be large: the one the break ends
// in stays small until a later step covers it.
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
constexpr int kGrowthStep = 32 << 20;
std::atomic<std::uintptr_t> g_adviseFrom{0};

std::uintptr_t ProgramBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

void AdviseHeapGrowth() {
  const std::uintptr_t brk = ProgramBreak();
  const std::uintptr_t end = brk / kLargePage * kLargePage;
  std::uintptr_t from = g_adviseFrom.load(std::memory_order_relaxed);
  if (from == 0) {
    // The first call: advice starts at the first whole large page after the break.
    const std::uintptr_t start = (brk + kLargePage - 1) / kLargePage * kLargePage;
    g_adviseFrom.compare_exchange_strong(from, start, std::memory_order_relaxed);
    return;
  }
  if (end == from) return;
  if (!g_adviseFrom.compare_exchange_strong(from, end, std::memory_order_relaxed)) return;
  // A heap that shrank has nothing to advise until it grows again.
  if (end > from) madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}

// Freeing a block too large for the per-thread caches may hand the heap's top back (more
// than the freed memory kept): the advice then starts again at the lowered break, so the
// heap growing back is advised as it grows instead of staying small up to the old end.
constexpr std::size_t kCachedBlock = 1024;
void FollowHeapShrink() {
  const std::uintptr_t start = (ProgramBreak() + kLargePage - 1) / kLargePage * kLargePage;
  std::uintptr_t from = g_adviseFrom.load(std::memory_order_relaxed);
  if (start < from) g_adviseFrom.compare_exchange_strong(from, start, std::memory_order_relaxed);
}

// Called after every allocation, so it must cost next to nothing: a block that ends
// inside the stretch already advised cannot have moved the break, and only a block
// reaching past it looks at the break again. A heap whose top a plain free handed back
// (HeapFree never saw it shrink) has its break below the advice: the advice then follows
// the break down, so the stretch the heap grows back into is advised as it grows instead
// of filling in small pages up to the old end. Reading the break makes no system call.
void AdviseHeapGrowthPast(const void* block, std::size_t n) {
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + n;
  const std::uintptr_t from = g_adviseFrom.load(std::memory_order_relaxed);
  if (end <= from) {
    if (ProgramBreak() < from) FollowHeapShrink();
    return;
  }
  AdviseHeapGrowth();
}

// A freed scene table is mostly reused by the next load: the heap keeps up to 512 MB of
// freed memory (more once KeepFreedBytesAtLeast asks for a larger table) instead of
// handing it back at once (and faulting it in again), and serves
// blocks below 64 MB (faces, pixels, a record file) from that memory rather than from
// mappings of their own.
constexpr int kKeepFreedBytes = 512 << 20;
constexpr int kOwnMappingFrom = 64 << 20;

// Blocks taken with plain new or malloc grow the heap too, and nothing advises the
// stretches they grow into: written first as small pages, those stay small (a page fault
// per 4 KB, again after every fork). So the heap moves its break by 384 MB at start and
// advises that room before anything is written there. It is only address space until
// used, and below the freed memory the heap keeps, so it is never handed back unused.
constexpr int kReservedGrowth = 384 << 20;
constexpr std::size_t kGrowthProbe = std::size_t(1) << 20;

void ReserveAdvisedGrowth() {
  AdviseHeapGrowth();
  if (mallopt(M_TOP_PAD, kReservedGrowth) != 1) return;
  // Larger than the free room of a fresh heap, so the heap grows by the probe and the
  // padding; freed at once, it joins the free room above the break's old place (held
  // in a volatile so the pair is not left out as having no effect).
  void* volatile probe = std::malloc(kGrowthProbe);
  std::free(probe);
  AdviseHeapGrowth();
}

// What the heap keeps of freed memory, raised by KeepFreedBytesAtLeast.
std::atomic<std::size_t> g_keptFreedBytes{kKeepFreedBytes};

const bool g_heapTuned = [] {
  const bool kept = mallopt(M_TRIM_THRESHOLD, kKeepFreedBytes) == 1 && mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom) == 1;
  ReserveAdvisedGrowth();
  return kept && mallopt(M_TOP_PAD, kGrowthStep) == 1;
}();

}  // namespace

void* HeapAllocZeroed(std::size_t n) {
  if (TooLarge(n)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + n));
  if (!header) return nullptr;
  AdviseHeapGrowthPast(header, sizeof(BlockHeader) + n);
  header->size = n;
  if (n >= kLargeBlock) PreferLargePages(header + 1, n);
  return header + 1;
}

void* HeapAllocUncleared(std::size_t n) {
  if (TooLarge(n)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + n));
  if (!header) return nullptr;
  AdviseHeapGrowthPast(header, sizeof(BlockHeader) + n);
  header->size = n;
  if (n >= kLargeBlock) PreferLargePages(header + 1, n);
  return header + 1;
}

void* HeapReallocZeroed(void* p, std::size_t n) {
  if (!p) return HeapAllocZeroed(n);
  if (TooLarge(n)) return nullptr;
  const std::size_t old = HeaderOf(p)->size;
  auto* header = static_cast<BlockHeader*>(std::realloc(HeaderOf(p), sizeof(BlockHeader) + n));
  if (!header) return nullptr;
  AdviseHeapGrowthPast(header, sizeof(BlockHeader) + n);
  header->size = n;
  if (n > old) std::memset(reinterpret_cast<unsigned char*>(header + 1) + old, 0, n - old);
  return header + 1;
}

void HeapFree(void* p) {
  if (!p) return;
  const std::size_t n = HeaderOf(p)->size;
  std::free(HeaderOf(p));
  if (n > kCachedBlock) FollowHeapShrink();
}

std::size_t HeapBlockSize(const void* p) { return p ? HeaderOf(p)->size : 0; }

void KeepFreedBytesAtLeast(std::size_t n) {
  // The heap's setting is an int.
  const std::size_t wanted = std::min<std::size_t>(n, INT_MAX);
  std::size_t kept = g_keptFreedBytes.load(std::memory_order_relaxed);
  while (wanted > kept) {
    if (g_keptFreedBytes.compare_exchange_weak(kept, wanted, std::memory_order_relaxed)) {
      mallopt(M_TRIM_THRESHOLD, static_cast<int>(wanted));
      return;
    }
  }
}

void ReleasePagesWithin(void* p, std::size_t n) { AdvisePagesWithin(p, n, MADV_DONTNEED); }
