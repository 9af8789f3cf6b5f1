// Counts the heap allocations made by our code, so a benchmark can report those of its
// timed loop. Include it in one source file of a benchmark executable only: it replaces
// the process's allocators.
//
// What counts: every call of malloc, calloc, realloc, posix_memalign, aligned_alloc,
// memalign and of each replaceable operator new, except those whose immediate caller
// (the allocator's return address) lies in the code of a Mesa library: libOSMesa,
// libgallium*, libglapi, libLLVM*. Those are counted apart. The reason: llvmpipe
// allocates scene blocks for every frame it draws, for a raw OSMesa reference as much as
// for our graphics layer, and no caller can prevent that; counted apart, they neither
// hide nor pass for allocations of ours.
//
// operator new is hooked itself, so a C++ allocation is charged to the code that called
// new rather than to the C++ library calling malloc. An allocation that the C or C++
// library makes for a caller (strdup, a std::string growing inside libstdc++) counts as
// ours even when Mesa asked for it: the count errs towards too many, never too few.
//
// The Mesa libraries are those mapped when FindMesaLibraries() runs (after an OSMesa
// context exists); until then, and in a process without Mesa, every allocation is ours.
#pragma once

#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace allocation_counter {

inline std::atomic<long> ours{0}, mesa{0};

// The code ranges of the Mesa libraries, in a fixed table the hooks read without
// allocating. Entries are only added, each before the count that publishes it.
struct CodeRange {
  std::uintptr_t begin, end;
};
inline CodeRange mesaCode[16];
inline std::atomic<int> mesaCodeCount{0};

inline bool InMesa(const void* address) {
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  const int n = mesaCodeCount.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i)
    if (a >= mesaCode[i].begin && a < mesaCode[i].end) return true;
  return false;
}

inline void Count(const void* caller) {
  (InMesa(caller) ? mesa : ours).fetch_add(1, std::memory_order_relaxed);
}

inline bool IsMesaLibrary(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  for (const char* prefix : {"libOSMesa.", "libgallium", "libglapi.", "libLLVM"})
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

inline void AddMesaCode(std::uintptr_t begin, std::uintptr_t end) {
  const int n = mesaCodeCount.load(std::memory_order_relaxed);
  for (int i = 0; i < n; ++i)
    if (mesaCode[i].begin == begin && mesaCode[i].end == end) return;
  if (n == static_cast<int>(std::size(mesaCode))) return;
  mesaCode[n] = {begin, end};
  mesaCodeCount.store(n + 1, std::memory_order_release);
}

inline int AddMesaLibrary(dl_phdr_info* info, std::size_t, void*) {
  if (!info->dlpi_name || !IsMesaLibrary(info->dlpi_name)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
      const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
      AddMesaCode(begin, begin + segment.p_memsz);
    }
  }
  return 0;
}

// Heap blocks of the default alignment, or of a larger one, for operator new: null once
// the new-handler gives up (it may also throw).
inline void* NewBlock(std::size_t n, std::size_t alignment) {
  if (n == 0) n = 1;
  for (;;) {
    void* p = alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__ ? __libc_memalign(alignment, n) : __libc_malloc(n);
    if (p) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) return nullptr;
    handler();
  }
}

inline void* NewOrThrow(std::size_t n, std::size_t alignment) {
  if (void* p = NewBlock(n, alignment)) return p;
  throw std::bad_alloc();
}

inline void* NewOrNull(std::size_t n, std::size_t alignment) noexcept {
  try {
    return NewBlock(n, alignment);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace allocation_counter

// Allocations of our code so far.
inline long AllocationCount() { return allocation_counter::ours.load(std::memory_order_relaxed); }
// Allocations called from the Mesa libraries' own code so far.
inline long MesaAllocationCount() { return allocation_counter::mesa.load(std::memory_order_relaxed); }

// Looks for the Mesa libraries mapped now and tells their allocations apart from here on.
// Returns how many code ranges of theirs are known.
inline int FindMesaLibraries() {
  dl_iterate_phdr(allocation_counter::AddMesaLibrary, nullptr);
  return allocation_counter::mesaCodeCount.load(std::memory_order_relaxed);
}

// The hooks: each takes its own return address as the caller, so none may be inlined.
#define ALLOCATION_HOOK __attribute__((noinline))

extern "C" ALLOCATION_HOOK void* malloc(std::size_t n) {
  allocation_counter::Count(__builtin_return_address(0));
  return __libc_malloc(n);
}
extern "C" ALLOCATION_HOOK void* calloc(std::size_t n, std::size_t size) {
  allocation_counter::Count(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
extern "C" ALLOCATION_HOOK void* realloc(void* p, std::size_t n) {
  allocation_counter::Count(__builtin_return_address(0));
  return __libc_realloc(p, n);
}
extern "C" ALLOCATION_HOOK void* memalign(std::size_t alignment, std::size_t n) {
  allocation_counter::Count(__builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
extern "C" ALLOCATION_HOOK void* aligned_alloc(std::size_t alignment, std::size_t n) {
  allocation_counter::Count(__builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
extern "C" ALLOCATION_HOOK int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  allocation_counter::Count(__builtin_return_address(0));
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0) return EINVAL;
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

ALLOCATION_HOOK void* operator new(std::size_t n) {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrThrow(n, 0);
}
ALLOCATION_HOOK void* operator new[](std::size_t n) {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrThrow(n, 0);
}
ALLOCATION_HOOK void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrNull(n, 0);
}
ALLOCATION_HOOK void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrNull(n, 0);
}
ALLOCATION_HOOK void* operator new(std::size_t n, std::align_val_t alignment) {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrThrow(n, static_cast<std::size_t>(alignment));
}
ALLOCATION_HOOK void* operator new[](std::size_t n, std::align_val_t alignment) {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrThrow(n, static_cast<std::size_t>(alignment));
}
ALLOCATION_HOOK void* operator new(std::size_t n, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrNull(n, static_cast<std::size_t>(alignment));
}
ALLOCATION_HOOK void* operator new[](std::size_t n, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  allocation_counter::Count(__builtin_return_address(0));
  return allocation_counter::NewOrNull(n, static_cast<std::size_t>(alignment));
}

#undef ALLOCATION_HOOK
