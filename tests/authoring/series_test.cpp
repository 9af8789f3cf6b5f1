// Finding the pictures of a series and checking that they belong together.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "authoring/image_list.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "common/file_bytes.h"
#include "platform/profile.h"
#include "platform/scoped_test_home.h"
#include "vxq/bus_status.h"

namespace {

// Checks how a series is found from one path and whether its pictures fit together. Names are
// stepped to the next picture, then ParseImageList turns a marked, wildcard or registered path
// into ordered records, and MeasureImages compares their sizes. The fixture passes its rotation
// and reverse to each Parse by reference, so values set by one call are still there at the next.
// Photo dates are checked on their own.
TEST(NextSeriesName, StepsDigitsAndLettersLikeAnOdometer) {
  const struct {
    const char* name;
    // Index just past the last character to step, with 0 for the whole name: "obj.jpg" with 3
    // steps the j and keeps ".jpg". A digit's carry into a letter gives an empty name, as for
    // "img9".
    std::size_t end;
    const char* next;
  } cases[] = {
      {"img_0009", 0, "img_0010"}, {"img9", 0, ""},    {"IMGZ", 0, "IMHA"}, {"9x", 1, "0x"},
      {"obj.jpg", 3, "obk.jpg"},   {"az", 0, "ba"},    {"zz", 0, "aa"},     {"a-", 0, "a-"},
      {"img0001.jpg", 7, "img0002.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(NextSeriesName(c.name, c.end), c.next) << c.name;
}

class SeriesTest : public testing::Test {
 protected:
  SeriesTest() { g_vorlex = VorlexState(); }
  void Touch(const std::string& name) { WriteBytes(At(name), "x"); }
  std::string At(const std::string& name) const { return home.Root() + "/p/" + name; }
  std::vector<std::string> Parse(const std::string& path, int expect = 0) {
    ImageRecords records;
    EXPECT_EQ(ParseImageList(path, records, rotation, reverse), expect) << path;
    std::vector<std::string> names;
    for (const ImageRecord& r : records) {
      EXPECT_EQ(r.name, std::filesystem::path(r.path).stem().string());
      // Cuts the test folder off the path but keeps subfolders, so "set#2/pic.jpg" stays
      // distinguishable.
      names.push_back(r.path.substr(At("").size()));
    }
    return names;
  }

  ScopedTestHome home;
  int rotation = 0;
  int reverse = 0;
};

TEST_F(SeriesTest, NumberedSeriesStepsTheNameAndBridgesGaps) {
  for (const char* name : {"img0001.jpg", "img0002.jpg", "img0004.jpg", "obj.jpg", "obk.jpg", "one.jpg"}) Touch(name);
  // The number after the mark counts pictures, not steps: the missing 0003 is skipped and 0004
  // still becomes the third. A count above what exists, like 36 for two files, is no error.
  EXPECT_EQ(Parse(At("img0001#3.jpg")), (std::vector<std::string>{"img0001.jpg", "img0002.jpg", "img0004.jpg"}));
  EXPECT_EQ(Parse(At("obj#36.jpg")), (std::vector<std::string>{"obj.jpg", "obk.jpg"}));
  EXPECT_EQ(Parse(At("one.jpg")), (std::vector<std::string>{"one.jpg"}));
  // Only the file name is searched for the marks: a '#' in a folder counts nothing.
  WriteBytes(home.Root() + "/p/set#2/pic.jpg", "x");
  EXPECT_EQ(Parse(At("set#2/pic.jpg")), (std::vector<std::string>{"set#2/pic.jpg"}));
  reverse = 1;
  g_vorlex.batch = 1;  // a batch run keeps the given reverse flag
  EXPECT_EQ(Parse(At("img0001#3.jpg")), (std::vector<std::string>{"img0004.jpg", "img0002.jpg", "img0001.jpg"}));
}

TEST_F(SeriesTest, RefusesWhatNamesNoSeries) {
  Touch("a.jpg");
  // Since a.jpg exists, "a#300.jpg" can only fail for its count. The other paths lead to no file
  // at all.
  const char* const paths[] = {"missing#3.jpg", "#3.jpg", "a#300.jpg", "x*.jpg", "noextension"};
  for (const char* path : paths) EXPECT_TRUE(Parse(At(path), BUS_E_READ).empty()) << path;
}

TEST_F(SeriesTest, WildcardOrderEndsAlsoForNamesEqualButForCase) {
  // B.jpg and b.jpg must be two files, so the count of four below needs a file system that tells
  // case apart.
  for (const char* name : {"a10.jpg", "B.jpg", "b.jpg", "c.jpg"}) Touch(name);
  const std::vector<std::string> names = Parse(At("*.jpg"));
  ASSERT_EQ(names.size(), 4u);
  // b.jpg after B.jpg whatever the folder listed first; the longer a10.jpg never moves
  // behind a shorter name that sorts above it.
  EXPECT_LT(std::find(names.begin(), names.end(), "B.jpg"), std::find(names.begin(), names.end(), "b.jpg"));
}

TEST_F(SeriesTest, RegisteredListsSetOrderRotationAndDirectionUnlessTooShort) {
  for (const char* name : {"s1.jpg", "s2.jpg", "a.jpg", "b.jpg"}) Touch(name);
  ProfileWriteString("Recent File Data", At("s1#2.jpg"), "rotate=270,reverse=1,b.jpg,a.jpg");
  // The registered order b, a is turned round by reverse=1, and 270 degrees are stored as 3
  // quarter turns.
  EXPECT_EQ(Parse(At("s1#2.jpg")), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(rotation, 3);
  EXPECT_EQ(reverse, 1);
  // A registration naming fewer pictures than the series holds is stale: the disk counts.
  ProfileWriteString("Recent File Data", At("s1#2.jpg"), "rotate=90,b.jpg");
  // Rotation and reverse still hold 3 and 1 from the call above. The forward order and the 0 below
  // show that both are reset and that nothing of the stale entry, not even its rotate=90, is used.
  EXPECT_EQ(Parse(At("s1#2.jpg")), (std::vector<std::string>{"s1.jpg", "s2.jpg"}));
  EXPECT_EQ(rotation, 0);
}

TEST_F(SeriesTest, PicturesBelongTogetherWithinTenTimesAndWithoutEmptySides) {
  CVXQmain stream;
  const struct {
    int widthA, widthB, heightB;
    int result;
  } cases[] = {{100, 1000, 50, 0}, {100, 1001, 50, BUS_E_READ}, {100, 100, 0, BUS_E_READ}};
  // Exactly ten times the width, 100 to 1000, still passes and 1001 does not. The label is
  // numbered from 1 and is set even when the series is refused.
  for (const auto& c : cases) {
    ImageRecords records(2);
    records[0].width = c.widthA;
    records[0].height = 50;
    records[1].width = c.widthB;
    records[1].height = c.heightB;
    EXPECT_EQ(stream.MeasureImages(records), c.result) << c.widthB;
    EXPECT_EQ(records[1].label, "Image 02");
  }
}

TEST(ExifDateToSeconds, CountsFrom1601AndRefusesInvalidDates) {
  // Zero stands for a refused date, so one second past the start of 1601 is used to tell a valid
  // result apart. Surrounding quotes are ignored, and the two-digit year 04 means 2004.
  EXPECT_EQ(ExifDateToSeconds("\"1601:01:01 00:00:01\""), 1.0);
  EXPECT_EQ(ExifDateToSeconds("1970:01:01 00:00:00"), 11644473600.0);
  EXPECT_EQ(ExifDateToSeconds("'04:05:06 07:08:09'"), ExifDateToSeconds("2004:05:06 07:08:09"));
  EXPECT_EQ(ExifDateToSeconds("2004:02:30 00:00:00"), 0.0);
  EXPECT_EQ(ExifDateToSeconds("not a date"), 0.0);
}

}  // namespace
