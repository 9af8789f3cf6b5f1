#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include "platform/program_paths.h"

namespace {

constexpr const char* kTestLibrary = "vxq_test_library.so";

class SharedLibraryTest : public testing::Test {
 protected:
  // The test library is built beside this test binary: the real program folder.
  void SetUp() override { SetProgramPathForTesting(""); }
};

}  // namespace

TEST_F(SharedLibraryTest, RelativeNameLoadsFromTheProgramFolder) {
  EXPECT_EQ(ResolveLibraryPath(kTestLibrary), ProgramFolder() + kTestLibrary);
  EXPECT_EQ(ResolveLibraryPath("/abs/lib.so"), "/abs/lib.so");

  SharedLibrary library;
  ASSERT_TRUE(library.Load(kTestLibrary)) << library.LastError();
  auto* answer = reinterpret_cast<int (*)()>(library.Symbol("VxqTestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);

  SharedLibrary moved = std::move(library);
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_TRUE(moved.IsLoaded());
  moved.Unload();
  EXPECT_FALSE(moved.IsLoaded());
  EXPECT_EQ(moved.Symbol("VxqTestAnswer"), nullptr);
}

TEST_F(SharedLibraryTest, MissingFilesAndBareSystemNamesFail) {
  SharedLibrary library;
  EXPECT_FALSE(library.Load("no_such_library.dlf"));
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_NE(library.LastError().find("no_such_library.dlf"), std::string::npos);
  // A bare name is looked for in the program folder only, never on the system's path.
  EXPECT_FALSE(library.Load("libc.so.6"));
  EXPECT_FALSE(library.Load(""));
}
