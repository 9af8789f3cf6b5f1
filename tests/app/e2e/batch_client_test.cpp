// The test client in a batch run of the real program (no display, no window part): it
// logs what the program posts, posts the scripted messages, also those written before the
// start, and the program ends as a posted ":MAIN.EXIT" says.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/bus_hex.h"
#include "common/running_program.h"

namespace {

TEST(E2EClient, LogsTheBusAndPostsScriptedMessagesInABatchRun) {
  RunningProgram program;
  ASSERT_TRUE(program.Post(":E2E.EARLY"));
  ASSERT_TRUE(program.Start({"-o", "out.vxq", "shots/a.jpg"}, false));
  const std::optional<std::string> load = program.WaitForLog("MAIN.FILE.LOAD");
  ASSERT_TRUE(load) << program.Errors();
  EXPECT_EQ(*load, "MAIN.FILE.LOAD " + HexStr(program.Folder().Work() + "shots/a.jpg"));
  EXPECT_TRUE(program.WaitForLog("E2E.EARLY"));

  const std::size_t before = program.Log().size();
  ASSERT_TRUE(program.Post(":E2E.ECHO i32 -2 f32 1.5 f32x3 1 2 3 raw 00ff str two words"));
  ASSERT_TRUE(program.Post(":E2E.BAD i32 x"));
  const std::optional<std::string> echo = program.WaitForLog("E2E.ECHO", std::chrono::seconds(5), before);
  ASSERT_TRUE(echo);
  EXPECT_EQ(*echo, "E2E.ECHO " + HexI32(-2) + HexF32(1.5f) + HexF32(1) + HexF32(2) + HexF32(3) + "00ff" +
                       HexStr("two words"));
  EXPECT_TRUE(program.WaitForLog("! bad command: :E2E.BAD i32 x", std::chrono::seconds(5), before));
  EXPECT_FALSE(program.WaitForLog("E2E.EC", std::chrono::milliseconds(0))) << "a bare path matches whole";

  ASSERT_TRUE(program.Post(":MAIN.EXIT i32 0 i32 7"));
  EXPECT_EQ(program.WaitForExit(), 7) << program.Errors();
  EXPECT_EQ(program.Errors().find("no message on the bus"), std::string::npos);
}

TEST(E2EClient, StopEndsTheProgramThroughTheBus) {
  RunningProgram program;
  ASSERT_TRUE(program.Start({"-o", "out.vxq", "shots/a.jpg"}, false));
  ASSERT_TRUE(program.WaitForLog("MAIN.FILE.LOAD")) << program.Errors();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(program.Stop(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(program.WaitForLog("MAIN.EXIT " + HexI32(0), std::chrono::milliseconds(0)));
  EXPECT_FALSE(program.Running());
}

// A line the client is still writing (a long payload is written in pieces) is not read
// until it is whole.
TEST(E2EClient, LogHoldsWholeLinesOnly) {
  RunningProgram program;
  const auto append = [&](const std::string& text) {
    std::ofstream(program.LogFile(), std::ios::binary | std::ios::app) << text;
  };
  append("MAIN.A 01\nMAIN.B 02");
  EXPECT_EQ(program.Log(), std::vector<std::string>{"MAIN.A 01"});
  EXPECT_FALSE(program.WaitForLog("MAIN.B", std::chrono::milliseconds(0)));
  append("03\nMAIN.C\n");
  EXPECT_EQ(program.Log(), (std::vector<std::string>{"MAIN.A 01", "MAIN.B 0203", "MAIN.C"}));
  EXPECT_EQ(program.WaitForLog("MAIN.B", std::chrono::milliseconds(0)), "MAIN.B 0203");
}

}  // namespace
