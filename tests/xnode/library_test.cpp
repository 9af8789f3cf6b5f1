// The plug-in library: linked by this test as the program links it, and loaded with
// dlopen as the program loads plug-ins. Both must reach the one exported tree.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "xnode/xnode.h"

namespace {

// Owns one dlopen reference and gives it back at the end of the scope. A failed load leaves the
// handle null, so a test checks it before use.
struct Library {
  // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
  // symbols out of global lookup.
  explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  void* handle;
};

}  // namespace

TEST(XNodeLibrary, LinkedLibraryProvidesTheGlobalTree) {
  DB["LIBRARY.TEST"] = "linked";
  EXPECT_STREQ(DB["LIBRARY"]["TEST"], "linked");
  EXPECT_EQ(DB["LIBRARY"].level(), 0);
}

TEST(XNodeLibrary, LoadedLibraryExportsXNodeAndDB) {
  Library library(VXQ_DLF_PATH);
  ASSERT_NE(library.handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(library.handle, "DB"), nullptr);
  // RTLD_NOLOAD loads nothing but still adds a reference when it succeeds, hence the extra
  // dlclose.
  EXPECT_EQ(dlopen(VXQ_DLF_PATH, RTLD_NOW | RTLD_NOLOAD), library.handle)
      << "the linked library is the one loaded";
  dlclose(library.handle);
  // These are mangled names, so changing a parameter type or the const of a member changes its
  // symbol and fails the test.
  const char* members[] = {
      "_ZN5XNodeC1ERKS_",   "_ZN5XNodeC1EP6IXNode", "_ZN5XNodeC1Ev",       "_ZN5XNodeD1Ev",
      "_ZN5XNodeaSERKS_",   "_ZN5XNodeaSEPKc",      "_ZN5XNodeixEi",       "_ZN5XNodeixEPKc",
      "_ZNK5XNodecvPKcEv",  "_ZNK5XNode5countEv",   "_ZN5XNode7destroyEv", "_ZNK5XNode4dumpEv",
      "_ZNK5XNode9has_childEPKc", "_ZNK5XNode5levelEv", "_ZN5XNode4loadEPKc",
      "_ZNK5XNode4nameEi",  "_ZN5XNode5parseEPKc",  "_ZNK5XNode4pathEii",  "_ZNK5XNode4saveEPKc",
  };
  for (const char* member : members) EXPECT_NE(dlsym(library.handle, member), nullptr) << member;
  EXPECT_EQ(dlsym(library.handle, "_ZN6IXNode7releaseEv"), nullptr) << "internals stay hidden";

  using Parse = void (*)(XNode*, const char*);
  // The member is called as a plain function with the object as first argument, which relies on
  // the platform's calling convention.
  auto parse = reinterpret_cast<Parse>(dlsym(library.handle, "_ZN5XNode5parseEPKc"));
  ASSERT_NE(parse, nullptr);
  parse(&DB, "LOADED = yes");
  EXPECT_STREQ(DB["LOADED"], "yes") << "code reached through dlsym works on the linked DB";
}
