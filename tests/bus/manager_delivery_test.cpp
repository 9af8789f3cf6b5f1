// Delivery in batches, path contexts, sender ids, registration and removal of streams
// (also while delivering), cycles and window messages.
#include <stdexcept>
#include <string>
#include <vector>

#include "bus/message_ring.h"
#include "bus_fixture.h"
#include "platform/message_box.h"

namespace {

using Paths = std::vector<std::string>;

// The bus is a member of the derived fixture, so it is destroyed, and closes its streams, before
// BusFixture takes away the message box handler and resets the trace.
class Delivery : public BusFixture {
 protected:
  // Registers a recording stream owned by the bus.
  RecordingStream* add(const char* name, bool* deleted = nullptr) {
    // The bus deletes this stream on removal or in its own destructor, so a test may use the
    // returned pointer only until then. Ids count up from 1 in order of registration, and slot 0
    // stands for posts from outside any stream.
    auto* stream = new RecordingStream(deleted);
    EXPECT_EQ(bus.addStream(name, stream), 0);
    return stream;
  }

  VXQManager bus{4096};
};

}  // namespace

TEST_F(Delivery, ContextsCarryAcrossMessages) {
  RecordingStream* rec = add("REC");
  // A message without payload moves the context to its path; one with payload is delivered below
  // the context and leaves it as it was. So CFG does not change DATA, MATERIAL.Wood goes two
  // levels down for AMBIENT, and ".." climbs those two levels back to DATA before NODE.
  post(bus, ":DATA");
  post(bus, "CFG", "START");
  post(bus, "MATERIAL.Wood");
  ASSERT_EQ(bus.writePath("AMBIENT"), BUS_OK);
  bus.putInt(0x00112233);
  post(bus, "..");
  post(bus, "NODE", "x");
  // BUS_E_EMPTY is the normal end of a delivery: batches were handled until nothing was queued.
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  EXPECT_EQ(rec->paths(), (Paths{"DATA", "DATA.CFG", "DATA.MATERIAL.Wood", "DATA.MATERIAL.Wood.AMBIENT", "DATA.NODE"}));
  EXPECT_EQ(rec->received[1].payload, StringPayload("START"));
  EXPECT_STREQ(bus.slotAt(0)->context.get(0, MessagePath::kJoinedTail), "DATA");
  for (const Received& r : rec->received) EXPECT_EQ(r.sender, 0);
}

TEST_F(Delivery, PostsDuringDeliveryFormTheNextBatchWithTheirSender) {
  RecordingStream* first = add("ONE");
  add("TWO");
  RecordingStream* third = add("THREE");
  post(bus, ":ROOT");  // slot 0 enters ROOT; stream 3 has its own context
  third->hook = [](RecordingStream& s) {
    // The reply also comes back to stream 3 itself. Answering only the first message keeps it from
    // replying to its own reply forever.
    if (s.received.size() == 1) {
      s.manager->writePath("REPLY");
      s.manager->putByte(1);
    }
    return 0;
  };
  bus.handleMessage();
  ASSERT_EQ(first->received.size(), 2u);
  EXPECT_EQ(first->received[1].path, "REPLY") << "parsed against the sender's own context";
  EXPECT_EQ(first->received[1].sender, 3);
}

TEST_F(Delivery, StreamsWithOneNameAndReusedIds) {
  RecordingStream* a = add("SAME");
  bool secondDeleted = false;
  RecordingStream* b = add("SAME", &secondDeleted);
  RecordingStream* c = add("C");
  // A second stream of the same name is accepted with a trace line that gives the id of the first.
  EXPECT_NE(trace().find("VXQManager::addStream ambigious name SAME (id=1)"), std::string::npos);
  post(bus, ":X", "1");
  bus.handleMessage();
  EXPECT_EQ(a->received.size(), 1u);
  EXPECT_EQ(b->received.size(), 1u);

  // Removal by name takes one stream per call, so the other SAME stays until it is removed by
  // pointer and only then is the name unknown.
  EXPECT_EQ(bus.deleteStream("SAME"), 0);
  EXPECT_EQ(bus.slotAt(1), nullptr) << "the lower id goes first";
  EXPECT_FALSE(secondDeleted);
  EXPECT_EQ(bus.deleteStream(b), 0);
  EXPECT_TRUE(secondDeleted);
  EXPECT_EQ(bus.deleteStream("SAME"), -1);
  add("NEW");
  EXPECT_EQ(bus.slotAt(1)->name, "NEW") << "the lowest free id is reused";
  EXPECT_EQ(bus.slotAt(3)->stream, c);
  EXPECT_EQ(bus.addStream("NULL", static_cast<BusStream*>(nullptr)), BUS_E_EMPTY);
}

// A stream added while a message is delivered receives it when its id is higher than the
// running one; a stream removed meanwhile receives nothing more.
TEST_F(Delivery, RegistrationAndRemovalWhileDelivering) {
  add("ONE");
  RecordingStream* two = add("TWO");
  bool threeDeleted = false;
  add("THREE", &threeDeleted);
  RecordingStream* late = nullptr;
  two->hook = [&](RecordingStream&) {
    if (!late) {
      // THREE has to go before ONE. The lowest free id is reused, so with ONE gone first LATE
      // would get id 1, which this delivery has already passed, and would miss the message.
      bus.deleteStream("THREE");
      late = new RecordingStream;
      bus.addStream("LATE", late);  // takes the freed id 3
      bus.deleteStream("ONE");
      bus.addStream("EARLY", new RecordingStream);  // takes id 1, below the running one
    }
    return 0;
  };
  post(bus, ":M", "x");
  bus.handleMessage();
  EXPECT_TRUE(threeDeleted);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->paths(), (Paths{"M"}));
  // EARLY took id 1 while stream 2 was running, so the message had already gone past its slot.
  EXPECT_EQ(static_cast<const RecordingStream*>(bus.slotAt(1)->stream)->received.size(), 0u);
}

// A stream may remove itself from inside its own handlers: the bus closes it at once and
// deletes it when its call has returned.
TEST_F(Delivery, StreamDeletesItselfDuringItsOwnCalls) {
  // The destructor writes through deleted, so a test must set that pointer before the stream can
  // be removed. The writes to after touch the object once deleteStream has returned, which is
  // valid only because the bus puts off the deletion until the handler is done.
  struct SelfRemover : BusStream {
    bool* deleted;
    int after = 0;
    ~SelfRemover() override { *deleted = true; }
    int onMessage() override {
      manager->writePath(":FROM.REMOVER");  // posts before leaving; the sender is gone later
      manager->putByte(1);
      static_cast<VXQManager*>(manager)->deleteStream(this);
      after = 1;  // still alive here
      return 0;
    }
    int onCycle() override {
      static_cast<VXQManager*>(manager)->deleteStream(this);
      after = 2;
      return 0;
    }
  };
  bool deletedInMessage = false;
  auto* remover = new SelfRemover;
  remover->deleted = &deletedInMessage;
  ASSERT_EQ(bus.addStream("SELF", remover), 0);
  RecordingStream* rec = add("REC");
  post(bus, ":GO", "x");
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  EXPECT_TRUE(deletedInMessage);
  EXPECT_EQ(rec->paths(), (Paths{"GO"})) << "a message whose sender is gone is skipped";

  bool deletedInCycle = false;
  auto* cycler = new SelfRemover;
  cycler->deleted = &deletedInCycle;
  // CYCLE gets id 1, freed by SELF, and so runs before REC at id 2. That order lets the cycle
  // count of REC show that the pass went on after the removal.
  ASSERT_EQ(bus.addStream("CYCLE", cycler), 0);
  EXPECT_EQ(bus.handleCycle(), 0);
  EXPECT_TRUE(deletedInCycle);
  EXPECT_EQ(rec->cycles, 1) << "streams after the removed one still cycle";
}

// The sender's context stays valid while its message is delivered, even when a stream
// removes the sender meanwhile.
TEST_F(Delivery, SenderRemovedWhileItsMessageIsDelivered) {
  // The order of registration matters: KILLER at id 1 sees the message first and removes SENDER at
  // id 2 before LAST at id 3 gets it. Here the delivery has already begun, so it is completed,
  // whereas a message whose sender is gone before its turn is skipped.
  RecordingStream* killer = add("KILLER");
  RecordingStream* sender = add("SENDER");
  RecordingStream* last = add("LAST");
  sender->onCycleHook = [](RecordingStream& s) {
    s.manager->writePath(":A.B");
    s.manager->putByte(1);
    return 0;
  };
  killer->hook = [&](RecordingStream& s) {
    // The stream records a message before it runs the hook, so back() is the message being
    // delivered.
    if (s.received.back().path == "A.B") bus.deleteStream("SENDER");
    return 0;
  };
  // The post is made while stream 2 runs its cycle, which is how the message gets its sender id 2.
  bus.handleCycle();
  bus.handleMessage();
  ASSERT_EQ(last->received.size(), 1u);
  EXPECT_EQ(last->received[0].path, "A.B");
  EXPECT_EQ(last->received[0].sender, 2);
}

TEST_F(Delivery, CyclingDeliveryStopsAfter34Batches) {
  RecordingStream* echo = add("ECHO");
  // Each delivered PING queues the next one, so each batch holds one message and the queue never
  // runs empty. After 34 batches the call gives up with BUS_E_READ.
  echo->hook = [](RecordingStream& s) {
    s.manager->writePath(":PING");
    s.manager->putByte(1);
    return 0;
  };
  post(bus, ":PING", "x");
  EXPECT_EQ(bus.handleMessage(), BUS_E_READ);
  EXPECT_EQ(echo->received.size(), 34u);
  EXPECT_NE(trace().find("VXQManager::ERROR handleMessage is cycled\n"), std::string::npos);
  // The PING queued by the 34th message was kept, so the next call delivers it as number 35 and
  // then ends, since nothing answers any more.
  echo->hook = nullptr;
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY) << "the next call goes on";
  EXPECT_EQ(echo->received.size(), 35u);
}

TEST_F(Delivery, PathOfDotsOnlyIsNotDelivered) {
  RecordingStream* rec = add("REC");
  post(bus, ":A.B");
  // The message itself is dropped, payload included, but its dots still move the context: C
  // arrives as C and not as A.B.C.
  post(bus, "..", "payload");
  post(bus, "C", "x");
  bus.handleMessage();
  EXPECT_EQ(rec->paths(), (Paths{"A.B", "C"}));
}

// A nested delivery (a handler calling back into the bus) leaves the running one intact;
// what is queued arrives in the running delivery's next batch.
TEST_F(Delivery, NestedDeliveryWaitsForTheRunningOne) {
  RecordingStream* rec = add("REC");
  std::int32_t nested = -1;
  rec->hook = [&](RecordingStream& s) {
    if (s.received.size() == 1) {
      s.manager->writePath(":INNER");
      s.manager->putByte(1);
      // The inner call returns BUS_OK at once without delivering, so INNER comes after SECOND,
      // which was already in the running batch.
      nested = bus.handleMessage();
    }
    return 0;
  };
  post(bus, ":OUTER", "a");
  post(bus, ":SECOND", "b");
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  EXPECT_EQ(nested, BUS_OK);
  EXPECT_EQ(rec->paths(), (Paths{"OUTER", "SECOND", "INNER"}));
}

// A record that cannot be read whole does not leave the reader inside it: the rest of
// its batch is dropped and the next batch parses.
TEST_F(Delivery, BadRecordDoesNotSpoilTheNextBatch) {
  RecordingStream* rec = add("REC");
  bus.handleMessage();
  // The low byte 0xFF is stored first and is read as the path length. DROPPED is in the same batch
  // and is lost with it.
  bus.putInt(0x000000FF);  // values without a path: the record claims a 255-byte path in 4 bytes
  post(bus, ":DROPPED", "x");
  EXPECT_EQ(bus.handleMessage(), BUS_E_READ);
  EXPECT_NE(trace().find("VXQManager::ERROR handleMessage bad record"), std::string::npos);
  post(bus, ":NEXT", "y");
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  EXPECT_EQ(rec->paths(), (Paths{"NEXT"}));

  // A length word that runs past the batch.
  post(bus, ":LONG", "z");
  // The record is closed first, so the change hits a finished length word. Its second byte becomes
  // 0x10, which with the low byte first stands for 16 * 256 = 4096 bytes, far more than this short
  // message holds.
  bus.ring->closeMessage();
  const std::int32_t start = bus.ring->batchEnd;
  bus.ring->buffer[start + 1] = 0x10;
  EXPECT_EQ(bus.handleMessage(), BUS_E_READ);
  post(bus, ":AGAIN", "w");
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  EXPECT_EQ(rec->paths(), (Paths{"NEXT", "AGAIN"}));
}

TEST_F(Delivery, CycleErrorEndsThePass) {
  std::vector<RecordingStream*> streams{add("A"), add("B"), add("C"), add("D")};
  // The cycle count is raised before the hook runs, so B fails in its first cycle only and the
  // second pass gets through.
  streams[1]->onCycleHook = [](RecordingStream& s) { return s.cycles == 1 ? 5 : 0; };
  streams[2]->onCycleHook = [](RecordingStream& s) {
    s.manager->writePath(":CYCLED");
    s.manager->putByte(1);
    return 0;
  };
  EXPECT_EQ(bus.handleCycle(), 5);
  // The index returns to 0 even after an error. Otherwise later posts from outside would be
  // charged to the stream that failed.
  EXPECT_EQ(bus.currentIndex, 0);
  EXPECT_NE(trace().find("VXQManager::handleCycle error from B 5 ?\n"), std::string::npos);
  EXPECT_EQ(streams[2]->cycles, 0);
  EXPECT_EQ(streams[3]->cycles, 0);
  // A new pass starts again at the first stream, not behind the failed one: A has now cycled
  // twice, C and D once.
  EXPECT_EQ(bus.handleCycle(), 0);
  EXPECT_EQ(streams[0]->cycles, 2);
  EXPECT_EQ(streams[3]->cycles, 1);
  bus.handleMessage();
  ASSERT_EQ(streams[0]->received.size(), 1u);
  EXPECT_EQ(streams[0]->received[0].sender, 3) << "posted during stream 3's cycle";
}

TEST_F(Delivery, WindowMessageGoesToTheFirstStreamThatTakesIt) {
  std::vector<RecordingStream*> streams{add("A"), add("B"), add("C")};
  std::vector<std::string> asked;
  for (RecordingStream* s : streams) {
    // The stream pointer is captured by value because the loop variable is gone by the time the
    // hook runs, while asked is shared by reference to collect the order of calls.
    s->onSystem = [&asked, s](MSG& msg) {
      asked.push_back(s->initName);
      return s->initName == "B" && msg.message == 0x100 ? 1 : 0;
    };
  }
  MSG key{};
  key.message = 0x100;
  EXPECT_EQ(bus.preTranslate(&key), 1);
  // B returned nonzero, which ends the search, so C is not asked.
  EXPECT_EQ(asked, (Paths{"A", "B"}));
  MSG other{};
  other.message = 0x200;
  EXPECT_EQ(bus.preTranslate(&other), 0);
}

TEST_F(Delivery, FailedInitShowsABoxAndFreesTheSlot) {
  bool ownedDeleted = false;
  auto* owned = new RecordingStream(&ownedDeleted);
  owned->initResult = 3;
  // The two-argument form hands the stream to the bus, which deletes it even though registration
  // failed.
  EXPECT_EQ(bus.addStream("OWNED", owned), -1);
  EXPECT_TRUE(ownedDeleted);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "OWNED Initialization failed!");
  EXPECT_EQ(boxes[0].flags & 0xF0, MB_ICONERROR);
  EXPECT_EQ(bus.slotAt(1), nullptr);
  // Slot 0 and the emptied slot 1 remain, so the next stream can take id 1 again.
  EXPECT_EQ(bus.slotCount(), 2) << "the table never shrinks";

  // A stream registered with a kind stays its caller's, also when its init fails.
  RecordingStream borrowed;
  borrowed.initResult = 1;
  // The bus closes a borrowed stream after a failed init but must not delete it: it lives on the
  // stack.
  EXPECT_EQ(bus.addStream("RENDER", &borrowed, "DLR"), -1);
  EXPECT_EQ(borrowed.closes, 1);
  RecordingStream kept;
  ASSERT_EQ(bus.addStream("RENDER", &kept, "DLR"), 0);
  EXPECT_EQ(bus.slotAt(1)->kind, "DLR");
  // This stream is a local of the test while the bus belongs to the fixture and outlives it.
  // Without the removal the bus would later close a destroyed object.
  EXPECT_EQ(bus.deleteStream(&kept), 0);
  EXPECT_EQ(kept.closes, 1);
}

TEST_F(Delivery, FaultsInCloseAndDestructorAreLoggedAndFreeingGoesOn) {
  // One flag selects the fault: with it set only close throws, without it only the destructor. The
  // noexcept(false) is needed because a throw from an ordinary destructor ends the program before
  // the bus can catch it.
  struct Throwing : BusStream {
    bool throwInClose = false;
    int close() override {
      if (throwInClose) throw std::runtime_error("close");
      return 0;
    }
    ~Throwing() noexcept(false) override {
      if (!throwInClose) throw std::runtime_error("destructor");
    }
  };
  auto* inClose = new Throwing;
  inClose->throwInClose = true;
  ASSERT_EQ(bus.addStream("CLOSER", inClose), 0);
  ASSERT_EQ(bus.addStream("DTOR", new Throwing), 0);
  EXPECT_EQ(bus.deleteStream("CLOSER"), 0);
  EXPECT_EQ(bus.deleteStream("DTOR"), 0);
  // Both slots are free although the calls threw, and both faults are logged with the same close
  // text.
  EXPECT_EQ(bus.slotAt(1), nullptr);
  EXPECT_EQ(bus.slotAt(2), nullptr);
  EXPECT_NE(trace().find("VXQManager Exception : close stream CLOSER (?)\n"), std::string::npos);
  EXPECT_NE(trace().find("VXQManager Exception : close stream DTOR (?)\n"), std::string::npos);
}

TEST_F(Delivery, DestructorClosesEveryStreamInIdOrder) {
  std::vector<std::string> closed;
  struct Closing : BusStream {
    std::vector<std::string>* log;
    std::string name;
    int init(const char* n, HWND) override {
      name = n;
      return 0;
    }
    int close() override {
      log->push_back(name);
      return 0;
    }
  };
  {
    // The inner scope ends the life of this bus before the check, and closed is declared outside
    // it because the streams still write to it from the bus's destructor.
    VXQManager local;
    for (const char* name : {"A", "B", "C"}) {
      auto* s = new Closing;
      s->log = &closed;
      local.addStream(name, s);
    }
    local.deleteStream("B");
    local.addStream("D", new RecordingStream);
    // Removing B has already logged its close, so the list is emptied to leave only what the
    // destructor adds. D took B's id 2 but is a RecordingStream that does not write to the list,
    // which leaves A at id 1 and C at id 3.
    closed.clear();
  }
  EXPECT_EQ(closed, (Paths{"A", "C"}));
}
