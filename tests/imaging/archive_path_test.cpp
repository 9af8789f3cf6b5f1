/*
 * Tests three path helpers of the imaging code: splitting a path into archive and entry, telling
 * whether a readable file exists, and judging whether a member name stays inside its folder. The
 * split is tried against real files in a scratch folder, since its result depends on what is on
 * disk as well as on the text. The split tests pass a path that is rewritten in place and an entry
 * that is filled in; the other two helpers need no folder.
 */
#include "imaging/archive_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_folder.h"

namespace {

class SplitArchivePathTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Two bytes are enough: the cases expect a split at this file although it is no complete
    // archive.
    WriteBytes(At("scenes/house.zip"), "PK");
    // The dot in the folder name must not be taken for the end of an archive name.
    std::filesystem::create_directories(At("my.folder"));
    WriteBytes(At("my.folder/house.zip"), "PK");
  }
};

TEST_F(SplitArchivePathTest, SplitsAtTheEndOfTheArchiveName) {
  struct Case {
    std::string path;     // relative to the scratch folder unless it starts with '.'
    std::string archive;  // expected archive part ("" = path unchanged)
    std::string entry;    // expected entry ("" = the whole path)
  } cases[] = {
      {"scenes/house.zip/main.xql", "scenes/house.zip", "main.xql"},
      {"my.folder/house.zip/tex/wall.jpg", "my.folder/house.zip", "tex/wall.jpg"},
      {"scenes/../scenes/house.zip/main.xql", "scenes/../scenes/house.zip", "main.xql"},
      {"scenes/./house.zip/main.xql", "scenes/./house.zip", "main.xql"},
      // An entry without an extension still names a member of the archive.
      {"scenes/house.zip/readme", "scenes/house.zip", "readme"},
      // Existing files and plain new files are no archive paths.
      {"scenes/house.zip", "", ""},
      {"scenes/photo.small.jpg", "", ""},
      {"scenes/new.txt", "", ""},
      {"scenes/noextension", "", ""},
  };
  for (const Case& c : cases) {
    std::string path = At(c.path);
    std::string entry;
    // The result is 1 whether or not the path was split, so only the path and entry checked below
    // tell the two apart.
    ASSERT_EQ(SplitArchivePath(path, entry), 1) << c.path;
    EXPECT_EQ(path, c.archive.empty() ? At(c.path) : At(c.archive)) << c.path;
    EXPECT_EQ(entry, c.entry.empty() ? At(c.path) : c.entry) << c.path;
  }
}

TEST_F(SplitArchivePathTest, RelativePathsWithParentStepsSplit) {
  std::filesystem::create_directories(At("work"));
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(At("work"));
  std::string path = "../scenes/house.zip/main.xql";
  std::string entry;
  const int result = SplitArchivePath(path, entry);
  // The current folder belongs to the whole process, so it is restored before the checks and later
  // tests are not affected.
  std::filesystem::current_path(saved);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(path, "../scenes/house.zip");
  EXPECT_EQ(entry, "main.xql");
}

TEST_F(SplitArchivePathTest, ExistingFolderIsRejected) {
  for (const char* name : {"scenes", "my.folder"}) {
    std::string path = At(name);
    std::string entry;
    EXPECT_EQ(SplitArchivePath(path, entry), 0) << name;
  }
}

TEST(FileExistsTest, OnlyReadableFilesCount) {
  EXPECT_EQ(FileExists("/proc/self/status"), 1);
  EXPECT_EQ(FileExists("/"), 0);
  EXPECT_EQ(FileExists("/no/such/file"), 0);
}

// Both slash kinds separate steps, and drive letters are refused. Two dots inside a longer step,
// as in "a..b/c", are harmless, while a whole step of ".." is refused even where "tex/.." would
// not leave the folder.
TEST(IsSafeMemberNameTest, RefusesNamesThatEscapeTheirFolder) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"main.xql", true},       {"tex/wall.jpg", true},   {"tex\\wall.jpg", true},
      {"a..b/c", true},         {"..", false},            {"../main.xql", false},
      {"tex/../../x", false},   {"tex\\..\\..\\x", false}, {"/etc/passwd", false},
      {"\\windows\\x", false},  {"C:\\x", false},         {"c:x", false},
      {"", false},              {"tex/..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeMemberName(c.name), c.safe) << c.name;
}

}  // namespace
