/*
 * Checks one version object in sequence: empty before any Open, filled from the running program
 * whether that is named by null, an empty string or its path, then empty again.
 */
#include "app/version_info.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/program_paths.h"

TEST(VersionInfo, RunningProgramHasItsBlockAndOtherFilesHaveNone) {
  CVersionInfo version;
  EXPECT_EQ(version.GetVersion(), "") << "nothing before Open";
  EXPECT_STREQ(version.GetString("FileDescription"), "");

  const std::string programPath = ProgramPath();
  for (const char* self : {static_cast<const char*>(nullptr), "", programPath.c_str()}) {
    ASSERT_EQ(version.Open(self), 1);
    EXPECT_EQ(version.GetVersion(), VXQ_VERSION ".0");
    EXPECT_STREQ(version.GetString("FileDescription"), "VXQVorlex");
    EXPECT_STREQ(version.GetString("FileVersion"), VXQ_VERSION ".0");
    EXPECT_EQ(version.GetString("NoSuchName"), nullptr);
  }
  // Follows three successful opens, so the empty version shows that a failed Open drops the
  // earlier block.
  EXPECT_EQ(version.Open("/usr/bin/env"), 0);
  EXPECT_EQ(version.GetVersion(), "");
}
