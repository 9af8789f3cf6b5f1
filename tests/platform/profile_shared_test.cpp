// The profile store as a file shared with people and other processes: lines the store
// does not own stay as written, writers in several processes never lose each other's
// keys, and a big store is rewritten in one linear pass.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "platform/profile.h"
#include "platform/scoped_test_home.h"

TEST(ProfileShared, AChangeRewritesOnlyItsOwnLine) {
  struct Case {
    const char* what;
    std::string before;
    std::function<bool()> change;
    std::string after;
  };
  const std::string hand =
      "; comment first\n"
      "loose=key before any section\n"
      "[A]\n"
      "x=1\n"
      "not a key line\n"
      "; comment inside\n"
      "y=2\n"
      "\n"
      "[B]\r\n"
      "z=3";
  const std::vector<Case> cases = {
      {"change a key", hand, [] { return ProfileWriteString("a", "Y", "20"); },
       "; comment first\nloose=key before any section\n[A]\nx=1\nnot a key line\n; comment inside\ny=20\n\n[B]\r\nz=3"},
      {"add a key after the section's last key", hand, [] { return ProfileWriteString("A", "w", "4"); },
       "; comment first\nloose=key before any section\n[A]\nx=1\nnot a key line\n; comment inside\ny=2\nw=4\n\n[B]\r\nz=3"},
      {"add a key to a last line without line end", hand, [] { return ProfileWriteString("B", "v", "5"); },
       "; comment first\nloose=key before any section\n[A]\nx=1\nnot a key line\n; comment inside\ny=2\n\n[B]\r\nz=3\nv=5\n"},
      {"add a section", hand, [] { return ProfileWriteString("C", "k", "v"); },
       "; comment first\nloose=key before any section\n[A]\nx=1\nnot a key line\n; comment inside\ny=2\n\n[B]\r\nz=3\n\n[C]\nk=v\n"},
      {"delete a key", hand, [] { return ProfileDeleteKey("A", "x"); },
       "; comment first\nloose=key before any section\n[A]\nnot a key line\n; comment inside\ny=2\n\n[B]\r\nz=3"},
      {"delete a section", hand, [] { return ProfileDeleteSection("a"); },
       "; comment first\nloose=key before any section\n[B]\r\nz=3"},
      {"keys before the first section are not the store's", hand, [] { return ProfileDeleteKey("", "loose"); }, hand},
      {"a section written twice answers with its first key", "[S]\nk=1\n[T]\n[s]\nk=2\nj=3\n",
       [] { return ProfileGetString("S", "k") == "1" && ProfileGetString("S", "j") == "3" &&
                   ProfileWriteString("S", "j", "4"); },
       "[S]\nk=1\n[T]\n[s]\nk=2\nj=4\n"},
      {"a CR LF file gets CR LF lines", "[S]\r\nk=1\r\n", [] { return ProfileWriteString("T", "k", "2"); },
       "[S]\r\nk=1\r\n\r\n[T]\r\nk=2\r\n"},
  };
  for (const Case& c : cases) {
    ScopedTestHome home;
    WriteBytes(ProfileFilePath(), c.before);
    EXPECT_TRUE(c.change()) << c.what;
    EXPECT_EQ(ReadBytes(ProfileFilePath()), c.after) << c.what;
  }
}

TEST(ProfileShared, AReadSeesWhatAnotherProcessWrote) {
  ScopedTestHome home;
  ASSERT_TRUE(ProfileWriteString("S", "k", "mine"));
  EXPECT_EQ(ProfileGetString("S", "k"), "mine");
  WriteBytes(ProfileFilePath(), "[S]\nk=theirs, longer\n");
  EXPECT_EQ(ProfileGetString("S", "k"), "theirs, longer");
}

namespace {

// Whether the text is a whole store as our writers leave it: every line complete and
// either a header or a key of the test.
bool WholeStore(const std::string& text) {
  if (!text.empty() && text.back() != '\n') return false;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line != "[Shared]" && line.find("=value of ") == std::string::npos) return false;
  }
  return true;
}

}  // namespace

TEST(ProfileShared, TwoProcessesWritingAtOnceKeepEveryKeyAndNeverTearTheFile) {
  ScopedTestHome home;
  constexpr int kKeys = 300;
  std::vector<pid_t> writers;
  for (const char* prefix : {"first", "second"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        const std::string key = std::string(prefix) + std::to_string(i);
        ok = ProfileWriteString("Shared", key, "value of " + key) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    writers.push_back(child);
  }
  // Reads the file over and over while the writers run.
  std::vector<int> statuses(writers.size(), -1);
  for (int snapshot = 0, running = 2; running > 0; ++snapshot) {
    running = 0;
    for (std::size_t i = 0; i < writers.size(); ++i)
      if (statuses[i] == -1 && waitpid(writers[i], &statuses[i], WNOHANG) == 0) {
        statuses[i] = -1;
        ++running;
      }
    const std::string text = ReadBytes(ProfileFilePath());
    EXPECT_TRUE(WholeStore(text)) << "snapshot " << snapshot << ":\n" << text;
  }
  for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ProfileReload();
  std::vector<std::string> keys = ProfileSectionKeys("Shared");
  EXPECT_EQ(keys.size(), 2u * kKeys);
  for (const char* prefix : {"first", "second"})
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = std::string(prefix) + std::to_string(i);
      EXPECT_EQ(ProfileGetString("Shared", key), "value of " + key);
    }
  EXPECT_TRUE(WholeStore(ReadBytes(ProfileFilePath())));
}

namespace {

// The processor time of this thread in seconds. Waiting for the disk (the store is
// synced on every write) does not count, so other processes' disk traffic cannot make
// a linear write look quadratic.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best of five times to change one key of a store of `sections` sections.
double SecondsToWriteIntoStoreOf(int sections) {
  std::string text;
  for (int i = 0; i < sections; ++i) text += "[Section " + std::to_string(i) + "]\nkey=value\n\n";
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    WriteBytes(ProfileFilePath(), text);
    ProfileReload();
    const double start = ThreadSeconds();
    EXPECT_TRUE(ProfileWriteString("Section " + std::to_string(sections - 1), "key", "changed"));
    EXPECT_TRUE(ProfileWriteString("Section " + std::to_string(sections), "key", "new"));
    EXPECT_EQ(ProfileGetString("section 0", "KEY"), "value");
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

}  // namespace

TEST(ProfileShared, AStoreOfFiftyThousandSectionsIsWrittenInLinearTime) {
  ScopedTestHome home;
  // Four times the sections, four times the time; a lookup per section header would
  // make it sixteen. The larger store no longer fits the caches, which on a busy machine
  // costs it up to about ten times the quarter's time, so the bound sits between.
  const double quarter = SecondsToWriteIntoStoreOf(12500);
  const double full = SecondsToWriteIntoStoreOf(50000);
  EXPECT_LT(full, 12 * quarter + 0.01) << full << " s against " << quarter << " s for a quarter of the sections";
  EXPECT_EQ(ProfileSectionKeys("Section 50000"), std::vector<std::string>{"key"});
}
