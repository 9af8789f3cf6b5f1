/*
 * Checks how a program path splits into folder and base name; an empty override selects the
 * running binary again.
 */
#include "platform/program_paths.h"

#include <gtest/gtest.h>

TEST(ProgramPaths, RealProgramIsThisTestBinary) {
  SetProgramPathForTesting("");
  EXPECT_EQ(ProgramPath().front(), '/');
  EXPECT_EQ(ProgramBaseName(), "platform_tests");
  EXPECT_EQ(ProgramFolder() + "platform_tests", ProgramPath());
}

TEST(ProgramPaths, OverrideSplitsFolderAndBaseName) {
  SetProgramPathForTesting("/opt/vxq/VXQVorlex");
  EXPECT_EQ(ProgramFolder(), "/opt/vxq/");
  EXPECT_EQ(ProgramBaseName(), "VXQVorlex");
  // Only the last component loses its extension; the dot in the folder name stays.
  SetProgramPathForTesting("/opt/vxq.d/tool.bin");
  EXPECT_EQ(ProgramFolder(), "/opt/vxq.d/");
  EXPECT_EQ(ProgramBaseName(), "tool");
  SetProgramPathForTesting("");
}
