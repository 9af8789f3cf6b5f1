/*
 * Runs a profile save through ExpectSaveSurvivesWriteFaults: one callback puts back the old file
 * and reloads so that memory agrees with it, one saves, and one recognises the complete new bytes,
 * old text included.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/file_bytes.h"
#include "common/write_fault.h"
#include "platform/profile.h"
#include "platform/scoped_test_home.h"

TEST(ProfileWriteFault, AFailedOrKilledWriteKeepsTheOldStoreOrWritesTheWholeNewOne) {
  ScopedTestHome home;
  const std::string old_text = "; kept comment\n[Old]\nkey=old value\n";
  const std::string big_value(150000, 'v');
  ExpectSaveSurvivesWriteFaults({
      ProfileFilePath(),
      [&] {
        WriteBytes(ProfileFilePath(), old_text);
        ProfileReload();
      },
      [&] { return ProfileWriteString("New", "key", big_value); },
      [&](const std::string& bytes) { return bytes == old_text + "\n[New]\nkey=" + big_value + "\n"; },
  });
}
