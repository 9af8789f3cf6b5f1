// The bus's own messages: SYS.WAIT captures, SYS.EVENT replays, SYS.REDRAW draws.
#include <string>
#include <vector>

#include "bus_fixture.h"

namespace {

using Paths = std::vector<std::string>;

// The recorder is registered before each test body, so its list of paths shows which messages were
// delivered and in what order. A message the bus captures is missing from that list until it is
// replayed.
class SysMessages : public BusFixture {
 protected:
  void SetUp() override { ASSERT_EQ(bus.addStream("REC", rec), 0); }

  VXQManager bus{4096};
  RecordingStream* rec = new RecordingStream;
};

}  // namespace

// The wait and the two messages after it are queued before handleMessage runs, so they belong to
// one batch. The relative path NODE.Box.POS is captured with its context resolved, as
// DATA.NODE.Box.POS, so the replay doesn't depend on the path OTHER leaves behind.
TEST_F(SysMessages, WaitCapturesTheRestOfTheBatchUntilItsEvent) {
  post(bus, ":SYS.WAIT", "A");
  post(bus, ":DATA");
  ASSERT_EQ(bus.writePath("NODE.Box.POS"), BUS_OK);
  bus.putInt(42);
  bus.handleMessage();
  EXPECT_EQ(rec->paths(), (Paths{"SYS.WAIT"})) << "captured messages are not delivered";

  post(bus, ":OTHER", "x");
  post(bus, ":SYS.EVENT", "A");
  bus.handleMessage();
  EXPECT_EQ(rec->paths(), (Paths{"SYS.WAIT", "OTHER", "SYS.EVENT", "DATA", "DATA.NODE.Box.POS"}));
  // Entries 0 to 2 are SYS.WAIT, OTHER and SYS.EVENT, so the replayed messages are entries 3 and
  // 4. DATA was posted without a payload and comes back without one.
  EXPECT_TRUE(rec->received[3].payload.empty());
  EXPECT_EQ(rec->received[4].payload, Bytes({42, 0, 0, 0}));
  EXPECT_EQ(rec->received[4].sender, 0);

  const std::string log = trace();
  EXPECT_NE(log.find("VXQManager::sysMessage WAIT  A size=0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("VXQManager::sysMessage WAIT  waitBlock = "), std::string::npos);
  EXPECT_NE(log.find("VXQManager::DATA.NODE.Box.POS (4) ---> A\n"), std::string::npos);
  EXPECT_NE(log.find("VXQManager::sysMessage EVENT A\n"), std::string::npos);
  EXPECT_NE(log.find("VXQManager::DATA.NODE.Box.POS (4) <--- A\n"), std::string::npos);

  // The block is used up: a second event replays nothing.
  post(bus, ":SYS.EVENT", "A");
  bus.handleMessage();
  // Five messages had arrived before; only the second SYS.EVENT itself is added.
  EXPECT_EQ(rec->received.size(), 6u);
}

TEST_F(SysMessages, CaptureEndsWithTheBatchAndRepeatedWaitsAppend) {
  // The hook posts from inside the delivery of SYS.WAIT, while the capture is being set up.
  rec->hook = [](RecordingStream& s) {
    if (s.received.back().path == "SYS.WAIT") {
      s.manager->writePath(":POSTED.DURING");  // next batch: not captured
      s.manager->putByte(1);
    }
    return 0;
  };
  post(bus, ":SYS.WAIT", "B");
  post(bus, ":FIRST", "1");
  bus.handleMessage();
  post(bus, ":SYS.WAIT", "B");
  post(bus, ":SECOND", "2");
  bus.handleMessage();
  post(bus, ":SYS.EVENT", "B");
  bus.handleMessage();
  // FIRST and SECOND were captured in separate batches under the same name, and one event replays
  // both in the order they were posted.
  EXPECT_EQ(rec->paths(), (Paths{"SYS.WAIT", "POSTED.DURING", "SYS.WAIT", "POSTED.DURING", "SYS.EVENT", "FIRST",
                                 "SECOND"}));
}

TEST_F(SysMessages, EmptyOrUnknownNamesDoNothing) {
  post(bus, ":SYS.WAIT", "");
  post(bus, ":KEPT", "1");
  post(bus, ":SYS.EVENT", "nobody");
  post(bus, ":SYS.OTHER", "x");
  bus.handleMessage();
  // KEPT arrives, so the wait before it started no capture. An event that nobody waits for and an
  // unknown SYS message are still delivered to the streams like others.
  EXPECT_EQ(rec->paths(), (Paths{"SYS.WAIT", "KEPT", "SYS.EVENT", "SYS.OTHER"}));
}

TEST_F(SysMessages, RedrawDrawsThroughTheViewWhenThereIsOne) {
  post(bus, ":SYS.REDRAW");
  bus.handleMessage();  // no view: nothing happens
  int frames = 0;
  bus.setRedrawHandler([&frames] { ++frames; });
  post(bus, ":SYS.REDRAW");
  bus.handleMessage();
  // The count is 1, not 2: the redraw handled before the handler was set is not kept for later.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(rec->paths(), (Paths{"SYS.REDRAW", "SYS.REDRAW"}));
}

// A captured full path can be longer than a bus path: the replay cuts it at 255
// characters instead of wrapping its length, so the payload stays intact.
TEST_F(SysMessages, ReplayOfALongPathKeepsItsPayload) {
  const std::string outer(200, 'o');
  const std::string inner(100, 'i');
  post(bus, ":SYS.WAIT", "L");
  post(bus, (":" + outer).c_str());
  ASSERT_EQ(bus.writePath(inner.c_str()), BUS_OK);
  bus.putInt(7);
  bus.handleMessage();
  post(bus, ":SYS.EVENT", "L");
  bus.handleMessage();
  // The four are SYS.WAIT, SYS.EVENT and the two replayed messages.
  ASSERT_EQ(rec->received.size(), 4u);
  const Received& replayed = rec->received.back();
  // The joined path has 200 + 1 + 100 = 301 characters, 302 with the leading colon. Cut at 255 and
  // without the colon, 254 remain: the outer part, the dot and 53 of the inner part. A wrapped
  // 8-bit length would have been 302 - 256 = 46.
  EXPECT_EQ(replayed.path, (outer + "." + inner).substr(0, 254));
  EXPECT_EQ(replayed.payload, Bytes({7, 0, 0, 0}));
}
