// The message monitor's record on a real bus: each path component becomes a node (and an
// item under its parent's item) once, a path keeps only its last payload, and names are
// found among many siblings.
#include "app/tree/path_recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bus/vxq_manager.h"
#include "platform/scoped_test_home.h"

namespace {

// Feeds a PathRecorder from a bus the way a registered stream does: Post writes a path and perhaps
// a payload, handleMessage delivers them here, and Record turns them into tree nodes. For each new
// path component the recorder calls back into the fixture, which logs an item and returns its
// handle. The tests then compare that log with the tree below pathRoot.
class MonitorStream : public BusStream {
 public:
  explicit MonitorStream(PathRecorder& recorder) : recorder_(recorder) {}
  int onMessage() override { return recorder_.Record(*manager); }

 private:
  PathRecorder& recorder_;
};

struct Item {
  std::string text;
  std::uintptr_t parent;
};

class PathRecorderTest : public testing::Test {
 protected:
  PathRecorderTest() { EXPECT_EQ(bus.addStream("TREE", stream.get(), "test"), 0); }

  void Post(const std::string& path, const std::vector<std::uint8_t>& payload) {
    ASSERT_EQ(bus.writePath(path.c_str()), 0);
    if (!payload.empty()) {
      ASSERT_EQ(bus.write(payload.data(), static_cast<std::uint32_t>(payload.size())), 0);
    }
    bus.handleMessage();
  }
  // The node at the end of `names` below the root, or null.
  PathTree* At(std::initializer_list<const char*> names) {
    PathTree* at = recorder.pathRoot;
    // Once a name is missing the result stays null through the remaining names, so a wrong path
    // fails the caller's check instead of crashing here.
    for (const char* name : names) at = at ? at->findChild(name) : nullptr;
    return at;
  }
  static std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
  }
  static std::vector<std::uint8_t> Payload(const PathTree* holder) {
    // In a payload holder, data is the address of the bytes and size their count; in a path node,
    // data is the item's handle.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(holder->data);
    return std::vector<std::uint8_t>(bytes, bytes + holder->size);
  }

  ScopedTestHome home;
  std::vector<Item> items;  // item k has the handle k + 1
  PathRecorder recorder{[this](const std::string& text, std::uintptr_t parent) {
    items.push_back({text, parent});
    // The size after the push is the handle, so the first item gets 1 and 0 stays free to mean the
    // root level.
    return static_cast<std::uintptr_t>(items.size());
  }};
  std::unique_ptr<MonitorStream> stream = std::make_unique<MonitorStream>(recorder);
  // Declared last, so it is destroyed first, while the stream and the recorder it delivers to
  // still exist.
  VXQManager bus;
};

TEST_F(PathRecorderTest, APathIsRecordedOnceAndKeepsOnlyItsLastPayload) {
  Post(":DATA.NODE.Box.POS", Bytes(36, 1));
  const std::vector<Item> expected = {{"DATA", 0}, {"NODE", 1}, {"Box", 2}, {"POS", 3}};
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(items[i].text, expected[i].text);
    EXPECT_EQ(items[i].parent, expected[i].parent) << items[i].text << ": one inside the other, DATA at the root level";
  }
  PathTree* pos = At({"DATA", "NODE", "Box", "POS"});
  ASSERT_NE(pos, nullptr);
  // POS is the fourth item made, so its handle is 4. Its own size stays 0 because the payload
  // belongs to a child with an empty name.
  EXPECT_EQ(pos->data, 4u);
  EXPECT_EQ(pos->size, 0);
  EXPECT_EQ(recorder.pathRoot->name, "ROOT");
  EXPECT_EQ(recorder.pathCursor, pos);

  const struct {
    std::size_t size;
    std::uint8_t first;
  } payloads[] = {{36, 1}, {36, 100}, {12, 200}, {12, 7}};
  // The sizes cover a replacement of equal length and one that shrinks from 36 to 12 bytes, where
  // no old tail may remain.
  for (const auto& payload : payloads) {
    Post(":DATA.NODE.Box.POS", Bytes(payload.size, payload.first));
    EXPECT_EQ(items.size(), 4u) << "the items are reused";
    const PathTree* holder = pos->findChild("");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->next, nullptr) << "one payload holder";
    EXPECT_EQ(Payload(holder), Bytes(payload.size, payload.first));
    EXPECT_EQ(pos->findByData(holder->data), nullptr) << "a payload's address is no item";
  }

  Post(":DATA.NODE.Box.ROT", {});
  Post(":DATA.NODE.Cam", {});
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[4].text, "ROT");
  // Handle 3 is Box, the third item made, and 2 is NODE: only the new last component gets an item.
  EXPECT_EQ(items[4].parent, 3u);
  EXPECT_EQ(items[5].parent, 2u);
  EXPECT_EQ(At({"DATA", "NODE", "Box", "ROT"})->firstChild, nullptr) << "a path alone has no payload";
}

TEST_F(PathRecorderTest, ManySiblingsKeepTheirOrderAndAreFoundAgain) {
  // The second round repeats the 3000 paths with payload 1. It must add no items, so the total
  // stays at DATA and NODE plus two for each sibling, 6002.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i) Post(":DATA.NODE.N" + std::to_string(i) + ".HIDE", {std::uint8_t(round)});
  }
  EXPECT_EQ(items.size(), 2u + 3000u * 2u);
  int i = 0;
  for (const PathTree* child = At({"DATA", "NODE"})->firstChild; child; child = child->next, ++i) {
    ASSERT_EQ(child->name, "N" + std::to_string(i));
    // The first child of N is HIDE, and the first child of HIDE is its payload holder.
    EXPECT_EQ(Payload(child->firstChild->firstChild), std::vector<std::uint8_t>{1});
  }
  EXPECT_EQ(i, 3000);
}

TEST_F(PathRecorderTest, ClearingStartsANewTree) {
  Post(":MAIN.SCREEN.SIZE", Bytes(8, 0));
  recorder.Clear();
  EXPECT_EQ(recorder.pathRoot, nullptr);
  EXPECT_EQ(recorder.pathCursor, nullptr);
  Post(":MAIN.SCREEN.SIZE", Bytes(8, 0));
  EXPECT_EQ(items.size(), 6u) << "the new tree makes its items again";
  // Clear leaves the fixture's log alone, so entry 3 is the second MAIN, again at the root level.
  EXPECT_EQ(items[3].parent, 0u);
}

}  // namespace
