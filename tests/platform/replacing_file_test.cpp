/*
 * Checks that ReplacingFile changes a file's contents in one step. Open starts a separate file,
 * Stream takes the bytes, and Commit puts them under the target's name; without a successful
 * Commit the target keeps its old contents. The fixture gives each test its own folder, whose
 * listing would show a leftover temporary.
 */
#include "platform/replacing_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
 protected:
  std::string At(const std::string& name) const { return folder_.Path() + "/" + name; }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_.Path()))
      names.push_back(e.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  static bool Save(const std::string& target, const std::string& bytes) {
    ReplacingFile file(target);
    // The order matters: the stream is used only after Open succeeds, and a short write skips
    // Commit, so the file is dropped.
    return file.Open() && std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) == bytes.size() &&
           file.Commit();
  }

  TempFolder folder_{"vxq-replacing-"};
};

TEST_F(ReplacingFileTest, CommitReplacesTheTargetKeepingItsPermissions) {
  WriteBytes(At("t.txt"), "old");
  // 0640 is neither 0600 nor the 0644 that a umask of 022 gives, so a new file's default mode
  // could not pass for a kept one.
  chmod(At("t.txt").c_str(), 0640);
  ReplacingFile file(At("t.txt"));
  ASSERT_TRUE(file.Open());
  std::fputs("new contents", file.Stream());
  // Moves the bytes out of the stdio buffer, so the target is seen unchanged while the new data is
  // really written.
  std::fflush(file.Stream());
  EXPECT_EQ(ReadBytes(At("t.txt")), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"t.txt"});  // the file being written has no name
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadBytes(At("t.txt")), "new contents");
  struct stat st{};
  ASSERT_EQ(stat(At("t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Listing(), std::vector<std::string>{"t.txt"});
}

TEST_F(ReplacingFileTest, AbandonedOrKilledSavesLeaveTheTargetAndNoTemporary) {
  WriteBytes(At("t.txt"), "old");
  {
    // Leaves scope without Commit, so the destructor has to discard the text.
    ReplacingFile file(At("t.txt"));
    ASSERT_TRUE(file.Open());
    std::fputs("dropped", file.Stream());
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplacingFile file(At("t.txt"));
    if (file.Open()) {
      std::fputs("killed half way", file.Stream());
      std::fflush(file.Stream());
    }
    // SIGKILL runs no destructors or exit handlers, so nothing in the child can tidy up. It also
    // keeps the child from returning into the test runner.
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadBytes(At("t.txt")), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"t.txt"});
}

// Temporaries named like ours that a killed save left (where files cannot be made
// unnamed) go when the folder is next written, once a day old; nothing else goes.
TEST_F(ReplacingFileTest, StaleTemporariesOfOursAreRemovedWhenTheFolderIsWritten) {
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".t.txt.Ab12Cd", true, true},       // the target's own
      {".kept.bin.Zz99Zz", true, true},    // another file's, which is there
      {".t.txt.Xy34Zw", false, false},     // a save that may still be running
      {".gone.bin.Q1w2E3", true, false},   // for no file in the folder
      {".t.txt.Ab-2Cd", true, false},      // not our suffix
      {".t.txt.Ab12Cde", true, false},     // suffix too long
      {"t.txt.Ab12Cd", true, false},       // no leading dot
  };
  // Must exist for its stale temporary to qualify; gone.bin is left out on purpose.
  WriteBytes(At("kept.bin"), "k");
  const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
  for (const Case& c : cases) {
    WriteBytes(At(c.name), "stale");
    // Set after the write, which makes the file's time current.
    if (c.old) fs::last_write_time(At(c.name), twoDaysAgo);
  }
  ASSERT_TRUE(Save(At("t.txt"), "saved"));
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(At(c.name)), c.removed) << c.name;
  EXPECT_EQ(ReadBytes(At("t.txt")), "saved");
}

TEST_F(ReplacingFileTest, TargetsWhoseTemporaryNameWouldBeTooLongFailAtOpen) {
  // The name itself fits the usual limit of 255 bytes, but a leading dot, another dot and six
  // suffix characters make 258.
  ReplacingFile file(At(std::string(250, 'n')));
  EXPECT_FALSE(file.Open());
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
