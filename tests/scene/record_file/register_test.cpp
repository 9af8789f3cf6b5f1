// FILE.REGISTER: per-file data for the recent-file list in the profile.
#include "file_stream_fixture.h"
#include "scene/record_file/file_inp_register.h"

namespace {

// Each registration posts a file name followed by its strings, and the stream stores them joined
// under that name in the profile. The fake host keeps the recent list, newest first and at most
// nine long, and that list decides whose data survives. The tests read the profile back directly
// or through the split and join helpers.
class RegisterTest : public FileStreamFixture {
 protected:
  void registerFile(const std::string& file, const std::vector<std::string>& items) {
    // The file name has to be the first string after the path; the strings after it are its data.
    ASSERT_EQ(bus->writePath(":FILE.REGISTER"), BUS_OK);
    bus->putString(file.c_str());
    for (const std::string& item : items) bus->putString(item.c_str());
    deliver();
  }
  // The fallback text tells a missing key apart from one stored with an empty value.
  std::string data(const std::string& file) { return ProfileGetString(kRecentFileDataSection, file, "<none>"); }
};

TEST_F(RegisterTest, StoresTheStringsJoinedForFilesOfTheRecentList) {
  registerFile("x.vxp", {"rotate=1", "reverse=0"});
  EXPECT_EQ(host.docPathName, "x.vxp");
  EXPECT_EQ(data("x.vxp"), "rotate=1,reverse=0");

  // Data of files that left the list is dropped; the rest stays, in the list's order.
  for (int i = 0; i < 9; ++i) registerFile("f" + std::to_string(i) + ".vxp", {"n=" + std::to_string(i)});
  // Nine newer names push x.vxp to tenth place, past the host's limit of nine, so its data goes
  // too.
  EXPECT_EQ(data("x.vxp"), "<none>");
  const std::vector<std::string> keys = ProfileSectionKeys(kRecentFileDataSection);
  EXPECT_EQ(keys, (std::vector<std::string>{"f8.vxp", "f7.vxp", "f6.vxp", "f5.vxp", "f4.vxp", "f3.vxp", "f2.vxp",
                                            "f1.vxp", "f0.vxp"}));
  EXPECT_EQ(data("f3.vxp"), "n=3");

  registerFile("", {"ignored"});
  EXPECT_EQ(host.docPathName, "f8.vxp");
}

TEST_F(RegisterTest, NamesWithCommasAndQuotesReadBackWhole) {
  const std::vector<std::string> items = {"rotate=1", "a,b.jpg", "\"quoted\".jpg", "plain.jpg", ",", ""};
  // An empty string ends the series on the bus; the helpers keep it.
  registerFile("s.vxp", {items.begin(), items.end() - 1});
  // Only strings holding a comma or a quote are wrapped in quotes, with inner quotes doubled;
  // rotate=1 and plain.jpg stay bare.
  EXPECT_EQ(data("s.vxp"), "rotate=1,\"a,b.jpg\",\"\"\"quoted\"\".jpg\",plain.jpg,\",\"");
  EXPECT_EQ(SplitRecentFileData(data("s.vxp")),
            (std::vector<std::string>{items.begin(), items.end() - 1}));
  EXPECT_EQ(SplitRecentFileData(JoinRecentFileData(items)), items);
  EXPECT_EQ(SplitRecentFileData("rotate=1,reverse=0"), (std::vector<std::string>{"rotate=1", "reverse=0"}));
  EXPECT_TRUE(SplitRecentFileData("").empty());
}

TEST_F(RegisterTest, MoreThanAHundredStringsKeepTheFirstHundredWithATraceLine) {
  std::vector<std::string> items;
  for (int i = 0; i < 103; ++i) items.push_back("p" + std::to_string(i) + ".jpg");
  registerFile("long.vxp", items);
  const std::vector<std::string> kept = SplitRecentFileData(data("long.vxp"));
  // Of p0 to p102, p0 to p99 are kept and the last three dropped.
  EXPECT_EQ(kept, (std::vector<std::string>{items.begin(), items.begin() + 100}));
  EXPECT_NE(trace().find("CFileInp: long.vxp registers more than 100 strings"), std::string::npos);

  // Exactly 100 is still within the limit: nothing is cut and no trace line names this file.
  registerFile("exact.vxp", {items.begin(), items.begin() + 100});
  EXPECT_EQ(SplitRecentFileData(data("exact.vxp")).size(), 100u);
  EXPECT_EQ(trace().find("exact.vxp registers more"), std::string::npos);
}

}  // namespace
