#include "bus/message_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "vxq/bus_status.h"

namespace {

std::vector<std::uint8_t> Sequence(int n, int first = 0) {
  std::vector<std::uint8_t> out(n);
  std::iota(out.begin(), out.end(), static_cast<std::uint8_t>(first));
  return out;
}

}  // namespace

TEST(MessageRing, EmptyRingOffersAllButOneByte) {
  MessageRing ring("", 64);
  EXPECT_EQ(ring.freeSpace(), 63);
  EXPECT_EQ(ring.put(nullptr, 64), BUS_E_NOROOM);
  EXPECT_EQ(ring.put(nullptr, 65), BUS_E_NOROOM);
  EXPECT_EQ(ring.writeIndex, 0);
  EXPECT_EQ(ring.openLength, 0);
  EXPECT_EQ(ring.put(nullptr, 63), BUS_OK);
  EXPECT_EQ(ring.writeIndex, 63);
  EXPECT_EQ(ring.openLength, 63);
  EXPECT_EQ(ring.freeSpace(), 0);
  EXPECT_EQ(ring.put(nullptr, 1), BUS_E_NOROOM);
}

TEST(MessageRing, RecordWrappingPastTheEndReadsBackByteForByte) {
  MessageRing ring("", 64);
  // Move every position to 50 through a delivered record of 46 bytes.
  ASSERT_EQ(ring.closeMessage(), BUS_OK);  // reserves the first length word
  ASSERT_EQ(ring.put(nullptr, 42), BUS_OK);
  ASSERT_EQ(ring.closeMessage(), BUS_OK);
  ASSERT_TRUE(ring.beginBatch());
  ASSERT_EQ(ring.get(nullptr, 46), BUS_OK);
  EXPECT_FALSE(ring.beginBatch());
  EXPECT_EQ(ring.mark, 46);

  const std::vector<std::uint8_t> payload = Sequence(30, 100);
  ASSERT_EQ(ring.put(payload.data(), 30), BUS_OK);
  EXPECT_EQ(ring.writeIndex, (50 + 30) % 64);
  ASSERT_EQ(ring.closeMessage(), BUS_OK);
  ASSERT_TRUE(ring.beginBatch());
  std::uint8_t word[4];
  ASSERT_EQ(ring.get(word, 4), BUS_OK);
  EXPECT_EQ(word[0], 30);
  std::vector<std::uint8_t> back(30);
  ASSERT_EQ(ring.get(back.data(), 30), BUS_OK);
  EXPECT_EQ(back, payload);
  EXPECT_EQ(ring.get(word, 1), BUS_E_EMPTY);
}

TEST(MessageRing, ShortReadSkipsWhatIsLeft) {
  MessageRing ring("", 64);
  ring.closeMessage();
  const std::vector<std::uint8_t> bytes = Sequence(6);
  ring.put(bytes.data(), 6);
  ring.closeMessage();
  ASSERT_TRUE(ring.beginBatch());
  ring.get(nullptr, 4);
  std::uint32_t value = 0xAAAAAAAA;
  ASSERT_EQ(ring.get(&value, 4), BUS_OK);
  EXPECT_EQ(value, 0x03020100u);
  EXPECT_EQ(ring.get(&value, 4), BUS_E_NOROOM);
  EXPECT_EQ(value, 0x03020100u) << "a short read copies nothing";
  EXPECT_EQ(ring.get(&value, 1), BUS_E_EMPTY);
  EXPECT_EQ(ring.get(nullptr, 65), BUS_E_NOROOM);
}

TEST(MessageRing, NoPutLandsWhereALengthWordCouldNotBeReserved) {
  MessageRing ring("", 64);
  ASSERT_EQ(ring.closeMessage(), BUS_OK);
  ASSERT_EQ(ring.put(nullptr, 56), BUS_OK);
  // The record ends at 60; the next length word does not fit before the mark at 0.
  EXPECT_EQ(ring.closeMessage(), BUS_E_NOROOM);
  ASSERT_TRUE(ring.beginBatch());
  ASSERT_EQ(ring.get(nullptr, 60), BUS_OK);
  EXPECT_FALSE(ring.beginBatch());  // everything read: the whole ring is free again

  // Bytes put now would lie where the length word belongs, and the next close would
  // write the word over them: the put is refused until the word is reserved.
  const std::vector<std::uint8_t> payload = Sequence(3, 7);
  EXPECT_EQ(ring.put(payload.data(), 3), BUS_E_NOROOM);
  EXPECT_EQ(ring.writeIndex, 60);
  ASSERT_EQ(ring.reserveLengthWord(), BUS_OK);
  ASSERT_EQ(ring.put(payload.data(), 3), BUS_OK);
  ASSERT_EQ(ring.closeMessage(), BUS_OK);
  ASSERT_TRUE(ring.beginBatch());
  std::uint8_t word[4];
  ASSERT_EQ(ring.get(word, 4), BUS_OK);
  EXPECT_EQ(word[0], 3);
  std::vector<std::uint8_t> back(3);
  ASSERT_EQ(ring.get(back.data(), 3), BUS_OK);
  EXPECT_EQ(back, payload);
}

TEST(MessageRing, CloseWithNothingWrittenChangesNothing) {
  MessageRing ring("", 64);
  ASSERT_EQ(ring.closeMessage(), BUS_OK);
  EXPECT_EQ(ring.writeIndex, 4);
  ASSERT_EQ(ring.closeMessage(), BUS_OK);
  EXPECT_EQ(ring.writeIndex, 4);
  EXPECT_EQ(ring.openStart, 0);
  EXPECT_FALSE(ring.beginBatch());
}

TEST(MessageRing, BatchHoldsRecordsClosedBeforeItOpened) {
  MessageRing ring("", 64);
  ring.closeMessage();
  ring.put(nullptr, 3);
  ring.closeMessage();
  ring.put(nullptr, 5);
  ring.closeMessage();
  ASSERT_TRUE(ring.beginBatch());
  EXPECT_EQ(ring.batchEnd, 4 + 3 + 4 + 5);
  ring.put(nullptr, 2);  // belongs to the next batch
  ring.closeMessage();
  EXPECT_EQ(ring.available(), 16);
  ring.get(nullptr, 16);
  EXPECT_EQ(ring.get(nullptr, 1), BUS_E_EMPTY);
  ASSERT_TRUE(ring.beginBatch());
  EXPECT_EQ(ring.available(), 6);
}

// Writers stop at the mark, which stands at the payload of the record being delivered.
TEST(MessageRing, WritersNeverPassTheMark) {
  MessageRing ring("", 32);
  ring.closeMessage();
  ring.put(nullptr, 20);
  ring.closeMessage();  // record 0..24, next word at 24..28
  ASSERT_TRUE(ring.beginBatch());
  ring.get(nullptr, 4);
  ring.setMark();  // 4
  ring.setLimit(20);
  EXPECT_EQ(ring.freeSpace(), (4 - 28 + 32) - 1);
  EXPECT_EQ(ring.put(nullptr, 8), BUS_E_NOROOM);
  EXPECT_EQ(ring.put(nullptr, 7), BUS_OK);
  ring.rewind();
  EXPECT_EQ(ring.readIndex, 4);
  ring.setLimit(-1);
  EXPECT_EQ(ring.readLimit, 24);
}

// The next record's length word must never be written where it does not fit; the next
// close reserves it once there is room.
TEST(MessageRing, LengthWordThatDoesNotFitIsReservedLater) {
  MessageRing ring("", 32);
  ring.closeMessage();
  ASSERT_EQ(ring.put(nullptr, 25), BUS_OK);  // 29 of 31 used
  EXPECT_EQ(ring.closeMessage(), BUS_E_NOROOM);
  EXPECT_FALSE(ring.lengthWordReserved());
  EXPECT_EQ(ring.openStart, 29);
  EXPECT_EQ(ring.writeIndex, 29);
  EXPECT_EQ(ring.closeMessage(), BUS_E_NOROOM);

  ASSERT_TRUE(ring.beginBatch());  // the closed record is whole and can be delivered
  std::uint8_t word[4];
  ASSERT_EQ(ring.get(word, 4), BUS_OK);
  EXPECT_EQ(word[0], 25);
  ring.get(nullptr, 25);
  EXPECT_FALSE(ring.beginBatch());
  EXPECT_EQ(ring.closeMessage(), BUS_OK);
  EXPECT_TRUE(ring.lengthWordReserved());
  EXPECT_EQ(ring.writeIndex, 1);  // the word wrapped: 29..32 and 0
}

TEST(MessageRing, DiscardKeepsTheReservedWord) {
  MessageRing ring("", 64);
  ring.closeMessage();
  ring.put(nullptr, 10);
  ring.discardOpen();
  EXPECT_EQ(ring.writeIndex, 4);
  EXPECT_EQ(ring.openLength, 0);
  EXPECT_FALSE(ring.beginBatch());
}

TEST(MessageRing, UnallocatedRingRefusesEverything) {
  MessageRing ring("", 0);
  EXPECT_EQ(ring.size, 0);
  EXPECT_EQ(ring.put(nullptr, 1), BUS_E_NOROOM);
  EXPECT_EQ(ring.closeMessage(), BUS_E_NOROOM);
  EXPECT_EQ(ring.get(nullptr, 1), BUS_E_EMPTY);
  EXPECT_EQ(ring.freeSpace(), 0);
}
