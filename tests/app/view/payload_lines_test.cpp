// The inspector's lines for a message's payload: kinds chosen by name, one text per
// number, line limits, and counts and lengths held to the payload.
#include "app/view/payload_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/view/path_tree.h"

namespace {

// ROOT.<path...> with a payload of exactly these bytes under the last component.
class Message {
 public:
  // Builds a single chain, each new node a child of the one before, and addChild hands them to the
  // tree. An empty payload adds no holder, so the last node then has no children.
  Message(std::initializer_list<const char*> path, const std::vector<std::uint8_t>& payload) : root_("ROOT", 0, 0) {
    PathTree* at = &root_;
    for (const char* name : path) {
      auto* child = new PathTree(name, 0, 0);
      at->addChild(child);
      at = child;
    }
    node_ = at;
    if (payload.empty()) return;
    // Allocated with malloc because the holder node frees its payload when destroyed; the node
    // carries the address as an integer and the byte count as its size.
    void* bytes = std::malloc(payload.size());
    std::memcpy(bytes, payload.data(), payload.size());
    at->addChild(new PathTree("", reinterpret_cast<std::uintptr_t>(bytes), static_cast<std::int32_t>(payload.size())));
  }
  const PathTree& node() const { return *node_; }

 private:
  PathTree root_;
  PathTree* node_;
};

template <typename T>
void Put(std::vector<std::uint8_t>& out, T value) {
  // Appends the value's bytes in memory order with no padding, so successive calls pack fields
  // back to back.
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

std::vector<std::string> Texts(const std::vector<MonitorLine>& lines) {
  std::vector<std::string> out;
  for (const MonitorLine& line : lines) out.push_back(line.text);
  return out;
}

TEST(PayloadLines, VectorsShowEachNumberInItsOwnTextBelowTheSizedHeader) {
  std::vector<std::uint8_t> payload;
  // Six 4-byte floats give the 24 in the header and fill two lines of three. 0.0004 rounds to
  // 0000.000, while -0.001 keeps its sign and last digit.
  for (float v : {1.0f, -2.5f, 0.0004f, 3.25f, 1000.0f, -0.001f}) Put(payload, v);
  const Message pos({"DATA", "NODE", "Box", "POS"}, payload);
  const auto lines = MonitorLines(pos.node(), 480);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "DATA.NODE.Box.POS  (size=24)");
  EXPECT_EQ(lines[0].x, 10);
  EXPECT_EQ(lines[0].y, 30);
  EXPECT_EQ(lines[1].text, "01.   0001.000 -0002.500  0000.000");
  EXPECT_EQ(lines[2].text, "02.   0003.250  1000.000 -0000.001");
  EXPECT_EQ(lines[1].y, 90);
  EXPECT_EQ(lines[2].y, 110);
}

TEST(PayloadLines, HeaderCountsAndStringLengthsStopAtThePayloadEnd) {
  std::vector<std::uint8_t> faces;
  Put<std::uint32_t>(faces, 1000000);  // claims a million faces, holds two and a half
  // These 20 bytes hold two 8-byte faces, with 4 bytes left over. A face is two single bytes and
  // three 16-bit numbers: bytes 2 and 3 of the first read as 0x0302, shown as 0770.
  for (int i = 0; i < 20; ++i) faces.push_back(static_cast<std::uint8_t>(i));
  const Message face({"DATA", "OBJ", "FACE"}, faces);
  EXPECT_EQ(Texts(MonitorLines(face.node(), 480)),
            (std::vector<std::string>{"DATA.OBJ.FACE  (size=24)", "01.  00 1  0770 1284 1798",
                                      "02.  08 9  2826 3340 3854"}));

  std::vector<std::uint8_t> names;
  // Claims three strings. The first fits, the second's length of 200 meets only two remaining
  // bytes, and the third gets no line.
  Put<std::int16_t>(names, 3);
  names.push_back(3);
  names.insert(names.end(), {'C', 'a', 'm'});
  names.push_back(200);  // runs past the end: read as empty
  names.insert(names.end(), {'L', 'i'});
  const Message info({"INFO", "CAMERA"}, names);
  EXPECT_EQ(Texts(MonitorLines(info.node(), 480)),
            (std::vector<std::string>{"INFO.CAMERA  (size=9)", "01.  Cam", "02.  "}));

  std::vector<std::uint8_t> keys;
  Put<std::int16_t>(keys, -5);  // a negative count holds nothing
  Put<std::int16_t>(keys, 7);
  Put<float>(keys, 1.0f);
  const Message track({"TRACK", "TROT"}, keys);
  EXPECT_EQ(MonitorLines(track.node(), 480).size(), 1u);
}

TEST(PayloadLines, ElementsBeyondTheViewEndInAnEllipsis) {
  std::vector<std::uint8_t> bytes(30, 7);
  const Message hide({"DATA", "NODE", "HIDE"}, bytes);
  // (130 - 10) / 20 - 2 = 4 lines; 30 elements: three and "...".
  const auto lines = MonitorLines(hide.node(), 130);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].text, "01.  007");
  EXPECT_EQ(lines[3].text, "03.  007");
  EXPECT_EQ(lines[4].text, "...");
  // Element lines sit at 90, 110 and 130, so the ellipsis takes the fourth place: 90 + 3 * 20.
  EXPECT_EQ(lines[4].y, 150);

  // 24 floats are two matrices of 12, each shown as a label and three rows of four. Labels count
  // lines, not matrices, so the second is 1 + 4 = 05.
  std::vector<std::uint8_t> matrixBytes;
  for (int i = 0; i < 24; ++i) Put<float>(matrixBytes, static_cast<float>(i));
  const Message lmat({"NODE", "LMAT"}, matrixBytes);
  EXPECT_EQ(Texts(MonitorLines(lmat.node(), 480)),
            (std::vector<std::string>{"NODE.LMAT  (size=96)", "01.", "  0000.000  0001.000  0002.000  0003.000",
                                      "  0004.000  0005.000  0006.000  0007.000", "  0008.000  0009.000  0010.000  0011.000",
                                      "05.", "  0012.000  0013.000  0014.000  0015.000",
                                      "  0016.000  0017.000  0018.000  0019.000",
                                      "  0020.000  0021.000  0022.000  0023.000"}));
}

TEST(PayloadLines, UnknownPathsDumpFourBytesALine) {
  // Each line gives the offset, the bytes, then the same four bytes as integer, float and text. 41
  // 42 43 44 is 0x44434241 in little-endian order, or 1145258561. The last two bytes are filled up
  // with zeros, and unprintable ones add no text.
  const Message raw({"MAIN", "WHATEVER"}, {'A', 'B', 'C', 'D', 1, 0});
  EXPECT_EQ(Texts(MonitorLines(raw.node(), 480)),
            (std::vector<std::string>{"MAIN.WHATEVER  (size=6)", "0000.  41 42 43 44  1145258561  7.8104e+02  ABCD",
                                      "0004.  01 00 00 00  0000000001  1.4013e-45  "}));
  const Message bare({"MAIN", "PLAY"}, {});
  EXPECT_EQ(Texts(MonitorLines(bare.node(), 480)), std::vector<std::string>{"MAIN.PLAY"});
}

TEST(PayloadLines, TimesShowSignThousandthsAndStayInRange) {
  // The float nearest 1.2345 lies slightly above it, hence the rounding up to .235. A minus sign
  // takes the place of one leading space, and huge values are capped.
  EXPECT_EQ(MonitorTime(1.2345f), "  0001.235");
  EXPECT_EQ(MonitorTime(-0.5f), " -0000.500");
  EXPECT_EQ(MonitorTime(1e30f), "  999999999.999");
  EXPECT_EQ(MonitorTime(std::nanf("")), "  nan");
}

}  // namespace
