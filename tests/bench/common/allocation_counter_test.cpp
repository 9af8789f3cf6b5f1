// The allocation counter charges an allocation to our code unless the allocator was called
// from a Mesa library's own code, and counts Mesa's apart once the libraries are found.
#include "common/allocation_counter.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

struct Counts {
  long ours, mesa;
};

Counts CountsOf(const std::function<void()>& work) {
  const long ours = AllocationCount(), mesa = MesaAllocationCount();
  work();
  return {AllocationCount() - ours, MesaAllocationCount() - mesa};
}

// Keeps a block alive past the optimiser, which may otherwise drop an allocation whose
// pointer never escapes.
void* volatile g_kept = nullptr;

struct alignas(64) Wide {
  char bytes[64];
};

TEST(AllocationCounter, EveryAllocatorCalledFromOurCodeCountsOnceAsOurs) {
  const std::vector<std::pair<const char*, std::function<void()>>> allocators = {
      {"malloc", [] { g_kept = std::malloc(24); std::free(g_kept); }},
      {"calloc", [] { g_kept = std::calloc(3, 8); std::free(g_kept); }},
      {"realloc", [] { g_kept = std::realloc(nullptr, 24); std::free(g_kept); }},
      {"posix_memalign",
       [] {
         void* p = nullptr;
         ASSERT_EQ(posix_memalign(&p, 64, 24), 0);
         g_kept = p;
         std::free(p);
       }},
      {"aligned_alloc", [] { g_kept = std::aligned_alloc(64, 128); std::free(g_kept); }},
      {"new", [] { g_kept = new int(1); delete static_cast<int*>(g_kept); }},
      {"new[]", [] { g_kept = new int[4]; delete[] static_cast<int*>(g_kept); }},
      {"new nothrow", [] { g_kept = new (std::nothrow) int(1); delete static_cast<int*>(g_kept); }},
      {"aligned new", [] { g_kept = new Wide; delete static_cast<Wide*>(g_kept); }},
      {"aligned new[]", [] { g_kept = new Wide[2]; delete[] static_cast<Wide*>(g_kept); }},
      // Grown inside the C++ library, on our behalf.
      {"std::string", [] { std::string s(100, 'x'); g_kept = s.data(); }},
  };
  for (const auto& [name, allocate] : allocators) {
    const Counts counts = CountsOf(allocate);
    EXPECT_EQ(counts.ours, 1) << name;
    EXPECT_EQ(counts.mesa, 0) << name;
  }
  const std::size_t misaligned = 24;
  void* p = nullptr;
  EXPECT_EQ(posix_memalign(&p, misaligned, 8), EINVAL);
}

// A fresh texture's storage is allocated inside OSMesa.
void UploadFreshTexture() {
  std::vector<std::uint32_t> texels(64 * 64, 0xFF804020);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  glFinish();
}

TEST(AllocationCounter, MesaOwnAllocationsCountApartOnceFound) {
  std::vector<std::uint32_t> pixels(32 * 32);
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, 32, 32));
  UploadFreshTexture();  // first use of the context

  const Counts unknown = CountsOf(UploadFreshTexture);
  EXPECT_GT(unknown.ours, 1);  // the texels and what Mesa made, all counted as ours
  EXPECT_EQ(unknown.mesa, 0);

  ASSERT_GT(FindMesaLibraries(), 0);
  const Counts found = CountsOf(UploadFreshTexture);
  EXPECT_EQ(found.ours, 1);  // the texels
  EXPECT_GT(found.mesa, 0);
  OSMesaDestroyContext(context);
}

}  // namespace
