// Records found by name: the lowest index holding a name wins, empty names are names
// too, and the index forgets everything between loads while growing to any count or
// making room for a count at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scene/importer/imp_vxq_name_index.h"

namespace {

TEST(NameIndex, FindsTheFirstRecordOfEachName) {
  NameIndex names;
  names.Add("box", 3);
  names.Add("", 4);
  names.Add("box", 5);
  names.Add("", 6);
  names.Add("Box", 7);
  EXPECT_EQ(names.Find("box"), 3);
  EXPECT_EQ(names.Find(""), 4);
  EXPECT_EQ(names.Find("Box"), 7);
  EXPECT_EQ(names.Find("bo"), kNoIndex);
  EXPECT_EQ(names.FindRepeated("box"), 3);
  EXPECT_EQ(names.FindRepeated("box"), 3);
  EXPECT_EQ(names.FindRepeated("nothing"), kNoIndex);
}

TEST(NameIndex, HoldsManyNamesAndForgetsThemWhenCleared) {
  NameIndex names;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The second round makes room for all names first.
    if (round == 1) names.Reserve(5000);
    // Names of every length around the short-string limit, added in ascending order.
    for (std::uint16_t i = 0; i < 5000; ++i) names.Add("node_" + std::string(i % 20, 'x') + std::to_string(i), i);
    for (std::uint16_t i = 0; i < 5000; i += 7) {
      ASSERT_EQ(names.Find("node_" + std::string(i % 20, 'x') + std::to_string(i)), i);
    }
    EXPECT_EQ(names.FindRepeated("node_x1"), 1);
    names.Clear();
    EXPECT_EQ(names.Find("node_x1"), kNoIndex);
    EXPECT_EQ(names.FindRepeated("node_x1"), kNoIndex);
    EXPECT_EQ(names.Find(""), kNoIndex);
  }
}

}  // namespace
