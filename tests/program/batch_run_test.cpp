// The program run from the command line with a probe plug-in in place of the authoring
// plug-in: what it posts, how the run ends, and its exit status.
#include <gtest/gtest.h>


#include "program/program_runner.h"

namespace {

const std::string kProbeClient = "client = Probe, probe.dlf\n";

// Hexadecimal payloads as the probe logs them.
std::string HexInt(std::uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
  return text;
}
std::string HexString(const std::string& s) {
  std::string out;
  char byte[3];
  std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(s.size()));
  out += byte;
  for (unsigned char c : s) {
    std::snprintf(byte, sizeof byte, "%02x", c);
    out += byte;
  }
  return out;
}

class BatchRunTest : public testing::Test {
 protected:
  explicit BatchRunTest(const std::string& settings = kProbeClient) : folder({VXQ_PROBE_FILE}, settings) {}
  std::vector<std::string> ProbeLog() const { return Lines(ReadBytes(folder.Work() + "probe.log")); }
  ProgramFolder folder;
};

TEST_F(BatchRunTest, PostsTheJobInOrderWithAbsolutePaths) {
  const ProgramRun run = folder.Run({"-OUTPUT", "out/turn.vxq", "-rotate", "-90", "-w", "320", "-height", "240",
                                     "-reverse", "-g", "12", "-html", "-panel", "shots/status_0_01#36.jpg"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Probe finished\n");
  const std::string null8 = "0000000000000000";
  const std::vector<std::string> log = ProbeLog();
  ASSERT_GE(log.size(), 12u);
  EXPECT_EQ(log[0].rfind("MAIN.WINDOW.MAIN ", 0), 0u);
  EXPECT_EQ(log[0].size(), std::string("MAIN.WINDOW.MAIN ").size() + 16) << "the application as 8 raw bytes";
  EXPECT_NE(log[0].substr(17), null8);
  const std::vector<std::string> expected = {
      "MAIN.WINDOW.VIEW " + null8,
      "MAIN.WINDOW.TOOLBAR " + null8,
      "MAIN.FILE.ROTATE " + HexInt(270),
      "MAIN.FILE.REVERSE " + HexInt(1),
      "MAIN.FILE.GROUP " + HexInt(12),
      "MAIN.FILE.WIDTH " + HexInt(320),
      "MAIN.FILE.HEIGHT " + HexInt(240),
      "MAIN.FILE.HTML " + HexInt(1),
      "MAIN.FILE.PANEL " + HexInt(1),
      "MAIN.FILE.OUTPUT " + HexString(folder.Work() + "out/turn.vxq"),
      "MAIN.FILE.LOAD " + HexString(folder.Work() + "shots/status_0_01#36.jpg"),
  };
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 12), expected);
  // The first cycle's request comes after the start-up posts.
  EXPECT_NE(std::find(log.begin() + 12, log.end(), "NET.CFG.OPEN 00"), log.end());
  // Start-up records the program's title and version in the profile.
  const std::string profile = ReadBytes(folder.ProfileFile());
  EXPECT_NE(profile.find("Title=VXQVorlex"), std::string::npos) << profile;
  EXPECT_NE(profile.find("Version=" VXQ_VERSION ".0"), std::string::npos) << profile;
}

TEST_F(BatchRunTest, PlainRunPostsOnlyTheNumbersGivenAndKeepsAbsolutePaths) {
  const ProgramRun run = folder.Run({"-o", "/abs/out.mov", "/abs/status_0.jpg"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> log = ProbeLog();
  ASSERT_GE(log.size(), 7u);
  const std::vector<std::string> expected = {
      "MAIN.FILE.HTML " + HexInt(0), "MAIN.FILE.PANEL " + HexInt(0),
      "MAIN.FILE.OUTPUT " + HexString("/abs/out.mov"), "MAIN.FILE.LOAD " + HexString("/abs/status_0.jpg")};
  EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.begin() + 7), expected);
}

TEST_F(BatchRunTest, ExitStatusComesFromTheExitMessageAndFromFailureBoxes) {
  // A failure box is known by its icon, so a translated caption fails the run as well,
  // and a caption that merely contains the word does not.
  const struct {
    const char* source;
    int status;
    const char* out;
  } cases[] = {
      {"status_0.jpg", 0, "Probe finished\n"},
      {"status_3.jpg", 3, "Probe finished\n"},
      {"nostatus.jpg", 0, ""},
      {"box_Error_error.jpg", 1, ""},
      {"box_WARNING_warning.jpg", 1, ""},
      {"box_Fehler_error.jpg", 1, ""},
      {"box_\u041e\u0448\u0438\u0431\u043a\u0430_error.jpg", 1, ""},
      {"box_Avertissement_warning.jpg", 1, ""},
      {"box_Error_information.jpg", 0, ""},
      {"box_Information_information.jpg", 0, ""},
  };
  for (const auto& c : cases) {
    for (const char* display : {"", ":97"}) {
      const ProgramRun run = folder.Run({"-o", "x.vxq", c.source}, display);
      EXPECT_EQ(run.status, c.status) << c.source << " DISPLAY=" << display << "\n" << run.err;
      EXPECT_EQ(run.out, c.out) << c.source;
      EXPECT_LT(run.elapsed, std::chrono::seconds(5)) << c.source;
    }
  }
  // A box never waits for an answer: it is written to standard error.
  EXPECT_NE(folder.Run({"-o", "x.vxq", "box_Error_error.jpg"}).err.find("Error: probe box"), std::string::npos);
}

// The wait of ":MAIN.EXIT" keeps a window up for the user to read; a batch run has
// written its status to the terminal and ends at once.
TEST_F(BatchRunTest, ExitWaitIsNotSleptInABatchRun) {
  const ProgramRun quick = folder.Run({"-o", "x.vxq", "status_0.jpg"});
  for (const int status : {0, 1}) {
    const std::string source = "publish_" + std::to_string(status) + ".jpg";
    const ProgramRun run = folder.Run({"-o", "x.vxq", source});
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_EQ(run.out, "Probe finished\n");
    EXPECT_LT(run.elapsed - quick.elapsed, std::chrono::seconds(2)) << "asked to wait 3 s";
  }
}

TEST_F(BatchRunTest, UsageErrorsGiveTwoAndUnregisterEndsAtOnce) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"a.jpg", "b.jpg"}, 2},
      {{"-o", "x.vxq", "a.jpg", "b.jpg"}, 2},
      {{"/o", "x.vxq", "status_0.jpg"}, 2},
      {{"-o", "x.vxq"}, 2},
      {{"status_0.jpg"}, 2},
      {{"-o", "x.vxq", std::string(5000, 'a')}, 2},
      {{"-unreg"}, 0},
      {{"-unregister", "-o", "x.vxq", "status_3.jpg"}, 0},
  };
  for (const auto& c : cases) {
    const ProgramRun run = folder.Run(c.args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "");
    if (c.status == 2) {
      EXPECT_NE(run.err.find("usage: VXQVorlex -o OUTPUT"), std::string::npos);
    }
  }
  EXPECT_TRUE(ProbeLog().empty()) << "nothing was started";
}

TEST_F(BatchRunTest, QuietBusWithoutExitEndsTheRunWithoutBusyWaiting) {
  const ProgramRun quick = folder.Run({"-o", "x.vxq", "status_0.jpg"});
  const ProgramRun run = folder.Run({"-o", "x.vxq", "silent.jpg"}, ":97", std::chrono::seconds(30));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no message on the bus for 10 s"), std::string::npos) << run.err;
  EXPECT_GE(run.elapsed, std::chrono::seconds(10));
  EXPECT_LT(run.elapsed, std::chrono::seconds(15));
  // Waiting costs about 1% of a core beyond what starting and ending the program cost; the
  // bound allows twice that, because the start-up cost subtracted here swings by tens of
  // milliseconds when other tests load the machine (the sanitizers slow every pass down).
#ifndef __SANITIZE_ADDRESS__
  const auto waitingCpu = run.cpu - quick.cpu;
  const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(run.elapsed - quick.elapsed);
  EXPECT_LT(waitingCpu.count(), waited.count() / 50)
      << "CPU " << run.cpu.count() << " us, of which starting and ending " << quick.cpu.count() << " us";
#endif
}

class MissingClientTest : public BatchRunTest {
 protected:
  MissingClientTest() : BatchRunTest(kProbeClient + "client = Gone, missing.dlf\n") {}
};

TEST_F(MissingClientTest, ClientThatDoesNotRegisterEndsTheRunAtOnce) {
  for (const char* display : {"", ":97"}) {
    const ProgramRun run = folder.Run({"-o", "x.vxq", "status_0.jpg"}, display);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("missing.dlf"), std::string::npos) << run.err;
    EXPECT_LT(run.elapsed, std::chrono::seconds(5));
  }
}

class SplitScreenTest : public BatchRunTest {
 protected:
  SplitScreenTest() : BatchRunTest(kProbeClient + "split scr = on\n") {}
};

TEST_F(SplitScreenTest, BatchRunNeedsNoTreeWindow) {
  const ProgramRun run = folder.Run({"-o", "x.vxq", "status_0.jpg"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Probe finished\n");
}

}  // namespace
