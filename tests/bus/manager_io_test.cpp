// Posting and reading values, and what happens when the ring runs out of room.
#include <cstring>
#include <string>

#include "bus/message_ring.h"
#include "bus_fixture.h"

namespace {

class ManagerIo : public BusFixture {
 protected:
  VXQManager bus{1024};
  RecordingStream* stream = new RecordingStream;
  void SetUp() override { ASSERT_EQ(bus.addStream("REC", stream), 0); }
};

}  // namespace

TEST_F(ManagerIo, TypedValuesReadBackInOrder) {
  int object = 0;
  struct Values {
    std::uint8_t b;
    std::int32_t s;
    std::int32_t i;
    float f;
    std::string str;
    int* p;
    std::uint8_t past;
  } got{};
  struct TypedReader : BusStream {
    Values* out;
    int onMessage() override {
      out->b = manager->getByte();
      out->s = manager->getShort();
      out->i = manager->getInt();
      out->f = manager->getFloat();
      out->str = manager->getString();
      out->p = BusGetPointer<int>(*manager);
      out->past = manager->getByte();
      return 0;
    }
  };
  // Registered after the recorder, which has read the whole payload already: every
  // stream starts at the payload's beginning.
  auto* typed = new TypedReader;
  typed->out = &got;
  ASSERT_EQ(bus.addStream("TYPED", typed), 0);

  ASSERT_EQ(bus.writePath(":V"), BUS_OK);
  EXPECT_EQ(bus.putByte(0xAB), BUS_OK);
  EXPECT_EQ(bus.putShort(0xFFFE), BUS_OK);
  EXPECT_EQ(bus.putInt(0x12345678), BUS_OK);
  EXPECT_EQ(bus.putFloat(2.5f), BUS_OK);
  EXPECT_EQ(bus.putString("text"), BUS_OK);
  EXPECT_EQ(BusPutPointer(bus, &object), BUS_OK);
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);

  EXPECT_EQ(got.b, 0xAB);
  EXPECT_EQ(got.s, -2) << "16-bit values are sign-extended";
  EXPECT_EQ(got.i, 0x12345678);
  EXPECT_EQ(got.f, 2.5f);
  EXPECT_EQ(got.str, "text");
  EXPECT_EQ(got.p, &object);
  EXPECT_EQ(got.past, 0) << "past the end a get gives 0";
  ASSERT_EQ(stream->received.size(), 1u);
  EXPECT_EQ(stream->received[0].payload.size(), 1u + 2 + 4 + 4 + 5 + sizeof(void*));
}

TEST_F(ManagerIo, EmptyWritesAndStrings) {
  ASSERT_EQ(bus.writePath(":E"), BUS_OK);
  EXPECT_EQ(bus.write("x", 0), BUS_E_EMPTY);
  EXPECT_EQ(bus.putString(""), BUS_E_EMPTY);
  EXPECT_EQ(bus.status, BUS_E_EMPTY);
  bus.handleMessage();
  ASSERT_EQ(stream->received.size(), 1u);
  EXPECT_EQ(stream->received[0].payload, Bytes({0})) << "an empty string writes its 0";
}

TEST_F(ManagerIo, ShortStringReadsEmptyAndConsumesTheRest) {
  std::string text = "unset";
  std::int32_t after = -1;
  struct StringReader : BusStream {
    std::string* text;
    std::int32_t* after;
    int onMessage() override {
      *text = manager->getString();
      *after = manager->read(nullptr, 1);
      return 0;
    }
  };
  auto* reader = new StringReader;
  reader->text = &text;
  reader->after = &after;
  ASSERT_EQ(bus.addStream("STR", reader), 0);
  bus.writePath(":S");
  bus.putByte(10);  // claims 10 characters
  bus.write("abcd", 4);
  bus.handleMessage();
  EXPECT_EQ(text, "");
  EXPECT_EQ(after, BUS_E_EMPTY) << "the 4 characters were consumed";
}

// The path member follows the table pointer: plug-ins read it at that place.
TEST_F(ManagerIo, PathFollowsTheTablePointer) {
  IVXQManager& face = bus;
  EXPECT_EQ(reinterpret_cast<char*>(&face.path) - reinterpret_cast<char*>(&face),
            static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// Longer texts are cut at 255 characters: a wrapped u8 length would shift every value
// that follows.
TEST_F(ManagerIo, LongStringsAndPathsAreCutAt255) {
  const std::string longText(300, 's');
  const std::string longPath = ":" + std::string(299, 'p');
  ASSERT_EQ(bus.writePath(longPath.c_str()), BUS_OK);
  bus.putString(longText.c_str());
  bus.putInt(7);
  bus.handleMessage();
  ASSERT_EQ(stream->received.size(), 1u);
  EXPECT_EQ(stream->received[0].path, std::string(254, 'p'));
  std::vector<std::uint8_t> expected = StringPayload(std::string(255, 's'));
  for (std::uint8_t b : {7, 0, 0, 0}) expected.push_back(b);
  EXPECT_EQ(stream->received[0].payload, expected);
}

// A message whose payload does not fit is refused whole and reported; it does not turn
// into an empty message that would re-address the relative messages after it.
TEST_F(ManagerIo, MessageThatDoesNotFitIsRefusedWhole) {
  post(bus, ":DATA");
  ASSERT_EQ(bus.writePath("BIG"), BUS_OK);
  std::vector<std::uint8_t> big(2000, 1);
  EXPECT_EQ(bus.write(big.data(), static_cast<std::uint32_t>(big.size())), BUS_E_NOROOM);
  EXPECT_EQ(bus.putInt(5), BUS_E_NOROOM) << "the rest of a refused message is refused too";
  EXPECT_EQ(bus.status, BUS_E_NOROOM);
  ASSERT_EQ(bus.writePath("NEXT"), BUS_OK);
  bus.putInt(1);
  bus.handleMessage();
  EXPECT_EQ(stream->paths(), (std::vector<std::string>{"DATA", "DATA.NEXT"}));
  EXPECT_NE(trace().find("VXQManager::ERROR message BIG refused, no room"), std::string::npos) << trace();
}

// A producer budgets a message by the free space: record header, path and payload.
TEST_F(ManagerIo, FreeSpaceBudgetsOneMessage) {
  bus.handleMessage();  // nothing queued; the first length word is now reserved
  const std::int32_t free = bus.freeSpace();
  const std::int32_t payload = free - MessageRing::kRecordHeaderBytes - 1;
  std::vector<std::uint8_t> bytes(payload, 3);
  ASSERT_EQ(bus.writePath(":P"), BUS_OK);
  ASSERT_EQ(bus.write(bytes.data(), payload), BUS_OK);
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  ASSERT_EQ(stream->received.size(), 1u);
  EXPECT_EQ(stream->received[0].payload.size(), static_cast<std::size_t>(payload));
  EXPECT_EQ(bus.freeSpace(), free) << "a drained ring offers the same room again";

  ASSERT_EQ(bus.writePath(":Q"), BUS_OK);
  bytes.resize(free - 5);  // one byte more than the record can hold
  EXPECT_EQ(bus.write(bytes.data(), static_cast<std::uint32_t>(bytes.size())), BUS_E_NOROOM);
}

// Streams budget through the interface: on an empty bus the largest message is all the
// free space, and a message of exactly that cost (the leading ':' of a path is not
// stored) arrives whole and leaves the bus as roomy as before.
TEST_F(ManagerIo, InterfaceTellsCostAndLargestMessage) {
  IVXQManager& face = bus;
  bus.handleMessage();
  ASSERT_EQ(face.LargestMessage(), face.freeSpace());
  EXPECT_EQ(face.MessageCost(2, 100), MessageRing::kRecordHeaderBytes + 2 + 100);
  const auto payload = static_cast<std::uint32_t>(face.LargestMessage() - face.MessageCost(1, 0));
  ASSERT_EQ(face.MessageCost(1, payload), face.LargestMessage());
  std::vector<std::uint8_t> bytes(payload, 5);
  ASSERT_EQ(face.writePath(":B"), BUS_OK);
  ASSERT_EQ(face.write(bytes.data(), payload), BUS_OK);
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  ASSERT_EQ(stream->paths(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(stream->received[0].payload, bytes);
  EXPECT_EQ(face.freeSpace(), face.LargestMessage());
}

// When even the next record's length word no longer fits, the queued records are still
// delivered, which makes room again.
TEST_F(ManagerIo, FullRingRecoversAfterDelivery) {
  bus.handleMessage();
  ASSERT_EQ(bus.writePath(":FULL"), BUS_OK);
  std::vector<std::uint8_t> bytes(bus.freeSpace() - 2, 9);  // leaves no room for the next length word
  ASSERT_EQ(bus.write(bytes.data(), static_cast<std::uint32_t>(bytes.size())), BUS_OK);
  EXPECT_EQ(bus.writePath(":LOST"), BUS_E_NOROOM);
  EXPECT_EQ(bus.putInt(1), BUS_E_NOROOM);
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  post(bus, ":AFTER", "ok");
  EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
  EXPECT_EQ(stream->paths(), (std::vector<std::string>{"FULL", "AFTER"}));
  EXPECT_EQ(stream->received[0].payload, bytes);
}
