/*
 * Exercises the profile store through its functions and through the raw bytes it leaves on disk. A
 * ScopedTestHome comes first in each test: it points VXQ_PROFILE_DIR and the program path into a
 * private temporary folder and reloads the store. Both settings belong to the whole process, so
 * these tests cannot share one process at the same moment. A value read straight after a write may
 * come from memory, so tests about the file call ProfileReload or compare its bytes.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/file_bytes.h"
#include "platform/scoped_test_home.h"

TEST(Profile, FileLiesInTheOverriddenFolderOrUnderXdgConfigHome) {
  ScopedTestHome home("VXQVorlex");
  EXPECT_EQ(ProfileFilePath(), home.ProfileFolder() + "/VXQVorlex.ini");

  // The location follows the environment at each call: no ProfileReload stands between this change
  // and the new path.
  unsetenv("VXQ_PROFILE_DIR");
  setenv("XDG_CONFIG_HOME", (home.Root() + "/xdg").c_str(), 1);
  EXPECT_EQ(ProfileFilePath(), home.Root() + "/xdg/CORVANE/VXQVorlex.ini");
  ASSERT_TRUE(ProfileWriteInt("Settings", "Trace", 1));
  unsetenv("XDG_CONFIG_HOME");

  // The write had to create this folder, so its mode shows what the store gives new folders:
  // access for the owner alone.
  struct stat info{};
  ASSERT_EQ(stat((home.Root() + "/xdg/CORVANE").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadBytes(home.Root() + "/xdg/CORVANE/VXQVorlex.ini"), "[Settings]\nTrace=1\n");
}

TEST(Profile, SectionsAndKeysIgnoreCaseAndKeepTheFirstSpelling) {
  ScopedTestHome home;
  ASSERT_TRUE(ProfileWriteString("Settings", "Title", "first"));
  // Matches the entry above despite its case, so the value is replaced in place and no second line
  // appears in the file.
  ASSERT_TRUE(ProfileWriteString("SETTINGS", "TITLE", "second"));
  EXPECT_EQ(ProfileGetString("settings", "title"), "second");
  EXPECT_EQ(ProfileSectionKeys("sEtTiNgS"), std::vector<std::string>{"Title"});
  EXPECT_EQ(ReadBytes(ProfileFilePath()), "[Settings]\nTitle=second\n");
  EXPECT_EQ(ProfileGetString("Settings", "Missing", "fallback"), "fallback");
  EXPECT_EQ(ProfileGetString("Missing", "Title", "fallback"), "fallback");
}

TEST(Profile, KeysWithAnyCharacterAndValuesReadBackFromTheFile) {
  ScopedTestHome home;
  // These strings hold characters the file's syntax uses itself. Split at its first equals sign, a
  // raw line "a=b=value=with=equals" would come back as key "a".
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"/home/a/b.vxq", "1"},
      {"a=b", "value=with=equals"},
      {"[looks like a section]", "x"},
      {"end]", "y"},
      {";not a comment", " spaced value ; kept "},
      {"back\\slash\\", "C:\\path\\"},
      {"", "empty key"},
  };
  for (const auto& [key, value] : entries) ASSERT_TRUE(ProfileWriteString("Recent [files]", key, value)) << key;

  // Without this, the reads below could be answered from memory and the written text would never
  // be parsed.
  ProfileReload();
  std::vector<std::string> expectedKeys;
  for (const auto& [key, value] : entries) {
    EXPECT_EQ(ProfileGetString("Recent [files]", key, "<missing>"), value) << key;
    expectedKeys.push_back(key);
  }
  EXPECT_EQ(ProfileSectionKeys("recent [FILES]"), expectedKeys);
}

TEST(Profile, LineBreaksAreRefusedAndNothingIsStored) {
  ScopedTestHome home;
  // Written raw, this key would put "x=1=v" on a line of its own, which reads as another key named
  // x.
  EXPECT_FALSE(ProfileWriteString("S", "key\nx=1", "v"));
  EXPECT_FALSE(ProfileWriteString("S", "key", "two\nlines"));
  EXPECT_FALSE(ProfileWriteString("S\r", "key", "v"));
  EXPECT_TRUE(ProfileSectionKeys("S").empty());
  EXPECT_FALSE(std::filesystem::exists(ProfileFilePath()));
}

TEST(Profile, DeletingKeepsTheOtherSectionsAndKeysOnDisk) {
  ScopedTestHome home;
  WriteBytes(ProfileFilePath(),
            "; written by hand\r\n[Fullscreen]\r\nWidth=640\r\nHeight=480\r\n\r\n[Recent]\r\nFile1=a.vxq\r\n");
  ASSERT_TRUE(ProfileDeleteKey("fullscreen", "WIDTH"));
  ASSERT_TRUE(ProfileDeleteSection("RECENT"));
  // Deleting what is already gone counts as success and must not bring the section back.
  ASSERT_TRUE(ProfileDeleteKey("Recent", "gone already"));
  ASSERT_TRUE(ProfileWriteInt("Settings", "Trace", 2));

  // The added lines take the file's CRLF endings, and the blank line left before the deleted
  // section now separates the new one.
  EXPECT_EQ(ReadBytes(ProfileFilePath()),
            "; written by hand\r\n[Fullscreen]\r\nHeight=480\r\n\r\n[Settings]\r\nTrace=2\r\n");
  ProfileReload();
  EXPECT_EQ(ProfileGetInt("Fullscreen", "Height", 0), 480);
  EXPECT_EQ(ProfileGetInt("Fullscreen", "Width", -1), -1);
  EXPECT_TRUE(ProfileSectionKeys("Recent").empty());
  // The rewrite went through a temporary file and a lock file that are gone again.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.ProfileFolder())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(Profile, FailedWriteIsReportedAndLeavesTheStoreUnchanged) {
  ScopedTestHome home;
  ASSERT_TRUE(ProfileWriteString("S", "k", "old"));
  // A plain file where the folder should be: the folder cannot be created.
  WriteBytes(home.Root() + "/blocker", "");
  setenv("VXQ_PROFILE_DIR", (home.Root() + "/blocker/profile").c_str(), 1);
  EXPECT_FALSE(ProfileWriteString("S", "k", "new"));
  // The changed folder selects another store, so neither the old value nor the refused one shows
  // here.
  EXPECT_EQ(ProfileGetString("S", "k", "none"), "none");

  setenv("VXQ_PROFILE_DIR", home.ProfileFolder().c_str(), 1);
  EXPECT_EQ(ProfileGetString("S", "k"), "old");

  // A folder in the file's place: the rename fails, and the value in memory stays too.
  std::filesystem::remove(ProfileFilePath());
  std::filesystem::create_directory(ProfileFilePath());
  EXPECT_FALSE(ProfileWriteString("S", "k", "new"));
  EXPECT_EQ(ProfileGetString("S", "k", "none"), "old");
  EXPECT_FALSE(ProfileDeleteSection("S"));
  EXPECT_EQ(ProfileGetString("S", "k", "none"), "old");
}

TEST(Profile, IntegersParseOnlyWholeDecimalNumbers) {
  ScopedTestHome home;
  // The fallback -99 appears as no input, so it proves a refusal. 2147483648 is one above the int
  // maximum and gives the fallback, not a clamped number.
  const std::vector<std::pair<std::string, int>> cases = {
      {"42", 42}, {"-7", -7}, {"0", 0}, {"2147483647", 2147483647},
      {"2147483648", -99}, {"12abc", -99}, {"", -99}, {" 5", -99}, {"0x10", -99},
  };
  for (const auto& [text, expected] : cases) {
    ASSERT_TRUE(ProfileWriteString("Numbers", "n", text));
    EXPECT_EQ(ProfileGetInt("Numbers", "n", -99), expected) << '"' << text << '"';
  }
  ASSERT_TRUE(ProfileWriteInt("Numbers", "n", -123));
  EXPECT_EQ(ProfileGetString("Numbers", "n"), "-123");
}

TEST(Profile, EachProgramBaseNameHasItsOwnStore) {
  ScopedTestHome home("VXQVorlex");
  ASSERT_TRUE(ProfileWriteString("Settings", "Who", "program"));
  // Only the base name changes while the folder stays, so the two stores differ by file name
  // alone.
  SetProgramPathForTesting(home.ProgramFolder() + "OtherTool");
  EXPECT_EQ(ProfileGetString("Settings", "Who", "none"), "none");
  ASSERT_TRUE(ProfileWriteString("Settings", "Who", "other"));
  SetProgramPathForTesting(home.ProgramFolder() + "VXQVorlex");
  EXPECT_EQ(ProfileGetString("Settings", "Who"), "program");
}
