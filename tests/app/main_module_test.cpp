#include "app/main_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/main_host.h"
#include "base/settings.h"
#include "bus/bus_fixture.h"
#include "platform/message_queue.h"
#include "scene/importer/imp_vxq.h"

namespace {

void DrainQueue() {
  MSG msg{};
  while (PeekMessage(msg, PM_REMOVE)) {
  }
}

// A bus with the importer, MAIN as a batch run has it, and a recorder of what is posted.
class MainModuleTest : public BusFixture {
 protected:
  MainModuleTest() {
    DrainQueue();
    importer = CreateImpVXQ();
    EXPECT_EQ(bus.addStream("ImpVXQ", importer), 0);
    main = new CMainModule(importer, nullptr, true);
    EXPECT_EQ(bus.addStream("MAIN", main), 0);
    EXPECT_EQ(bus.addStream("REC", &recorder, "test"), 0);
  }
  ~MainModuleTest() override {
    bus.deleteStream("");
    DrainQueue();
    netEnable = 1;
  }

  void postInts(const char* path, std::initializer_list<std::int32_t> values) {
    ASSERT_EQ(bus.writePath(path), BUS_OK);
    for (std::int32_t v : values) bus.putInt(static_cast<std::uint32_t>(v));
  }
  // A scene load that gives a new table, announced with ":MAIN.ATTACH".
  CDskTbl* loadScene() {
    post(bus, ":DATA.CFG", "START");
    post(bus, ":DATA.CFG", "FINISH");
    bus.handleMessage();
    return importer->Table();
  }
  // Whether the queue holds WM_QUIT, and its exit status.
  bool quitPosted(int& status) {
    MSG msg{};
    if (!PeekMessage(msg, PM_REMOVE) || msg.message != WM_QUIT) return false;
    status = static_cast<int>(msg.wParam);
    return true;
  }

  VXQManager bus;
  CImpVXQ* importer = nullptr;  // owned by the bus
  CMainModule* main = nullptr;  // owned by the bus
  // Held apart: a stream's destructor may throw, which a test fixture's may not.
  std::unique_ptr<RecordingStream> recorderOwner = std::make_unique<RecordingStream>();
  RecordingStream& recorder = *recorderOwner;
};

TEST_F(MainModuleTest, ExitEndsTheBatchLoopAtOnceWithTheStatusItCarries) {
  const struct {
    std::initializer_list<std::int32_t> payload;
    int status;
  } cases[] = {{{}, 0}, {{0}, 0}, {{0, 3}, 3}, {{20, 1}, 1}, {{3000, 0}, 0}};
  for (const auto& c : cases) {
    postInts(":MAIN.EXIT", c.payload);
    const auto before = std::chrono::steady_clock::now();
    bus.handleMessage();
    const auto waited = std::chrono::steady_clock::now() - before;
    int status = -1;
    ASSERT_TRUE(quitPosted(status));
    EXPECT_EQ(status, c.status);
    // The wait is for a window the user reads; a batch run has none.
    EXPECT_LT(waited, std::chrono::seconds(1));
  }
}

// The main window of an interactive run, as far as ":MAIN.EXIT" sees it.
class ExitCountingHost : public IMainHost {
 public:
  bool AttachTable(CDskTbl*) override { return false; }
  void RedrawView() override {}
  bool PostExitCommand() override {
    ++exitCommands;
    return true;
  }
  bool ShowStatusText(const std::string&) override { return false; }
  bool DescribeDisplay(std::string&, int&, int&) override { return false; }
  int exitCommands = 0;
};

TEST_F(MainModuleTest, ExitWithAWindowWaitsAndThenAsksTheWindowToClose) {
  ExitCountingHost host;
  bus.deleteStream("MAIN");
  main = new CMainModule(importer, &host, false);
  ASSERT_EQ(bus.addStream("MAIN", main), 0);
  postInts(":MAIN.EXIT", {20, 1});
  const auto before = std::chrono::steady_clock::now();
  bus.handleMessage();
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
  EXPECT_EQ(host.exitCommands, 1);
  int status = -1;
  EXPECT_FALSE(quitPosted(status)) << "the window ends the loop";
}

TEST_F(MainModuleTest, OnlyTheRootMainIsHandled) {
  for (const char* path : {":MAINX.EXIT", ":EXIT", ":DATA.MAIN.EXIT"}) {
    postInts(path, {0, 1});
  }
  bus.handleMessage();
  int status = 0;
  EXPECT_FALSE(quitPosted(status));
}

TEST_F(MainModuleTest, StatusTextGoesToStandardOutputAndTheTrace) {
  testing::internal::CaptureStdout();
  post(bus, ":MAIN.SHOW.STATUS", "File /tmp/x.vxq\n is stitched successfully!");
  post(bus, ":MAIN.SHOW.WINDOW", "ignored");
  bus.handleMessage();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File /tmp/x.vxq\n is stitched successfully!\n");
  EXPECT_NE(trace().find("Status: File /tmp/x.vxq"), std::string::npos);
}

TEST_F(MainModuleTest, TraceSetsTheLevelAndDescribesTheSystem) {
  postInts(":MAIN.TRACE", {3});
  bus.handleMessage();
  EXPECT_EQ(g_traceLevel, 3);
  const std::string log = trace();
  for (const char* line : {"Version    : ", "Windows    : Linux ", "Precessors : ", "Memory     : total="}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(log.find("Display    :"), std::string::npos) << "no display without a window layer";
}

TEST_F(MainModuleTest, FirstCycleAsksForTheNetworkConfigurationOnce) {
  bus.handleCycle();
  bus.handleCycle();
  bus.handleMessage();
  const std::vector<std::string> paths = recorder.paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "NET.CFG.OPEN"), 1);
  EXPECT_EQ(main->state, 1);
}

TEST_F(MainModuleTest, NetworkConfigurationIsNotAskedForWhenNetworkingIsOff) {
  netEnable = 0;
  bus.handleCycle();
  bus.handleMessage();
  const std::vector<std::string> paths = recorder.paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "NET.CFG.OPEN"), 0);
}

TEST_F(MainModuleTest, WithoutDocumentTheNewestTableIsKeptAndTheOneBeforeReleased) {
  CDskTbl* first = loadScene();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(main->KeptTable(), first);

  CDskTbl* second = loadScene();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(main->KeptTable(), second);
  // Announcing the kept table again changes nothing (it is not released under itself).
  ASSERT_EQ(bus.writePath(":MAIN.ATTACH"), BUS_OK);
  BusPutPointer(bus, second);
  bus.handleMessage();
  EXPECT_EQ(main->KeptTable(), second);
  // The sanitizer build sees the first table freed and the second freed with the bus.
}

TEST_F(MainModuleTest, AttachOfAPointerTheImporterDidNotAnnounceIsIgnored) {
  CDskTbl* announced = loadScene();
  ASSERT_NE(announced, nullptr);
  int notATable = 0;
  ASSERT_EQ(bus.writePath(":MAIN.ATTACH"), BUS_OK);
  BusPutPointer(bus, &notATable);
  ASSERT_EQ(bus.writePath(":MAIN.ATTACH"), BUS_OK);  // no payload: nothing attached
  bus.handleMessage();
  EXPECT_EQ(main->KeptTable(), announced);
}

TEST_F(MainModuleTest, EveryDeliveredMessageCountsAsBusActivity) {
  const std::uint32_t before = main->DeliveredCount();
  post(bus, ":OTHER.THING", "x");
  post(bus, ":MAINX", "y");
  bus.handleMessage();
  EXPECT_EQ(main->DeliveredCount() - before, 2u);
}

}  // namespace
