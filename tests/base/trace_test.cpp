/*
 * Checks when trace lines reach the log file and how they look. Each test starts from a reset
 * trace state, a private program folder and a clock that reads the member now, so times and file
 * content are exact. The level comes either from the profile, looked up at the first message, or
 * from g_traceLevel set directly beforehand. The remaining tests cover long lines, a file that
 * cannot be opened and message boxes echoed into the log.
 */
#include "base/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/file_bytes.h"
#include "platform/app_identity.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/scoped_test_home.h"

namespace {

class TraceTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetTraceForTesting();
    SetApplicationTitle("VXQ Test");
    SetClockSourceForTesting([this] { return now; });
  }
  void TearDown() override {
    ResetTraceForTesting();
    SetClockSourceForTesting({});
    SetApplicationTitle("");
  }
  std::string TracePath() const { return home.ProgramFolder() + "trace_VXQTest.txt"; }

  ScopedTestHome home;
  std::uint32_t now = 5000;
};

}  // namespace

TEST_F(TraceTest, NothingIsWrittenWhileTheLevelIsZero) {
  // This first call settles the level at 0, which is why the profile value written next has no
  // effect.
  EXPECT_EQ(TraceMessage("start\n"), 0);
  // The profile is read only once per run: a value written later is not seen.
  ASSERT_TRUE(ProfileWriteInt("Settings", "Trace", 1));
  EXPECT_EQ(TraceMessage("later\n"), 0);
  EXPECT_EQ(g_traceLevel, 0);
  EXPECT_FALSE(std::filesystem::exists(TracePath()));
}

TEST_F(TraceTest, ProfileValueTurnsTracingOnAndLinesCarryTimeAndTitle) {
  ASSERT_TRUE(ProfileWriteInt("Settings", "Trace", 1));
  const std::string first = "000.000:VXQ Test:hello 7\n";
  EXPECT_EQ(TraceMessage("hello %d\n", 7), static_cast<int>(first.size()));
  // Line times are seconds and milliseconds since the time on the file's first line: 5000 + 61250
  // is stamped 061.250.
  now += 61250;
  TraceMessage("%s", "again\n");
  EXPECT_EQ(g_traceLevel, 1);
  EXPECT_EQ(ReadBytes(TracePath()), "time 5000\nTrace \"VXQ Test\"\n\n" + first + "061.250:VXQ Test:again\n");
}

TEST_F(TraceTest, LevelSetElsewhereSkipsTheProfile) {
  ASSERT_TRUE(ProfileWriteInt("Settings", "Trace", 0));
  g_traceLevel = 3;
  EXPECT_GT(TraceMessage("on\n"), 0);
  EXPECT_EQ(g_traceLevel, 3);
}

TEST_F(TraceTest, ExistingFileKeepsItsTimeBaseAndContent) {
  const std::string old = "time 1000\nTrace \"VXQ Test\"\n\n000.010:VXQ Test:last run\n";
  std::ofstream(TracePath(), std::ios::binary) << old;
  g_traceLevel = 1;
  // The base stays the 1000 already in the file, so the new line reads 3500 - 1000 = 2500 ms, or
  // 002.500, and only a new title block is added.
  now = 3500;
  TraceMessage("next run\n");
  EXPECT_EQ(ReadBytes(TracePath()), old + "\nTrace \"VXQ Test\"\n\n002.500:VXQ Test:next run\n");
}

TEST_F(TraceTest, LinesThatReachTheLastBytesAreCut) {
  const std::string prefix = "000.000:VXQ Test:";
  // Total lengths of prefix and message around the 1019 bytes a line may hold.
  for (const std::size_t total : {1018u, 1019u, 1020u, 3000u}) {
    ResetTraceForTesting();
    std::filesystem::remove(TracePath());
    g_traceLevel = 1;
    const std::string message = std::string(total - prefix.size() - 1, 'x') + "\n";
    TraceMessage("%s", message.c_str());

    const std::string file = ReadBytes(TracePath());
    // The header ends with a blank line, so the text after the last double line break is the
    // traced line alone.
    const std::string line = file.substr(file.rfind("\n\n") + 2);
    // At 1018 bytes the line is written whole. From 1019 on, its first 1019 bytes are kept and
    // four more, three dots and a line break, bring it to 1023.
    if (total < 1019) {
      EXPECT_EQ(line, prefix + message) << total;
    } else {
      ASSERT_EQ(line.size(), 1023u) << total;
      EXPECT_EQ(line, (prefix + message).substr(0, 1019) + "...\n") << total;
    }
  }
}

TEST_F(TraceTest, UnopenableFileTurnsTracingOff) {
  SetProgramPathForTesting(home.Root() + "/missing/VXQTest");
  g_traceLevel = 2;
  EXPECT_EQ(TraceMessage("lost\n"), 0);
  EXPECT_EQ(g_traceLevel, 0);
  EXPECT_FALSE(std::filesystem::exists(home.Root() + "/missing"));
}

TEST_F(TraceTest, DisplayLessMessageBoxIsEchoedIntoTheLog) {
  g_traceLevel = 1;
  // Without a handler the box is answered with IDOK and its text goes to stderr and the log. The
  // title appears twice in the log line, once from the trace prefix and once from the echoed text.
  SetMessageBoxHandler({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(nullptr, "No DirectDraw installed!", "VXQ Test", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "VXQ Test: No DirectDraw installed!\n");
  const std::string file = ReadBytes(TracePath());
  EXPECT_NE(file.find("000.000:VXQ Test:VXQ Test: No DirectDraw installed!\n"), std::string::npos) << file;
}
