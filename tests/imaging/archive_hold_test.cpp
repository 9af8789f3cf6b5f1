// The member index of an archive's directory, and an archive held open for a load: its
// members read through CDataFile without opening the file again.
#include "imaging/archive_hold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/open_counter.h"
#include "imaging/data_file.h"
#include "imaging/zip_archive.h"
#include "imaging/zip_directory.h"
#include "imaging/zip_writer.h"
#include "scratch_folder.h"

namespace {

class ArchiveHoldTest : public ScratchFolder {
 protected:
  // An archive holding `names` in this order, each entry's data being its name.
  void MakeArchive(const std::string& path, const std::vector<std::string>& names) {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ZipWriter writer(out, 0, 0);
    for (const std::string& name : names) {
      ASSERT_TRUE(writer.StartEntry(name, 0, 0x21, 6));
      ASSERT_TRUE(writer.WriteEntry(name.data(), uint32_t(name.size())));
      ASSERT_TRUE(writer.FinishEntry());
    }
    ASSERT_TRUE(writer.WriteDirectory({}));
    std::fclose(out);
  }
  static std::string Load(const std::string& path) {
    CDataFile file;
    if (!file.Open(path.c_str(), CDataFile::kModeRead)) return "<missing>";
    std::string data(file.GetSize(), '\0');
    data.resize(file.Read(data.data(), uint32_t(data.size())));
    return data;
  }
};

TEST_F(ArchiveHoldTest, MemberIndexFoldsCaseAndSeparatorsAndKeepsTheFirstOfAName) {
  MakeArchive(At("i.zip"), {"Tex/Wall.jpg", "tex\\WALL.JPG", "a.txt", "../up.txt", "A.TXT", "readme"});
  const auto directory = ZipDirectory::Read(std::fopen(At("i.zip").c_str(), "rb"), true);
  ASSERT_NE(directory, nullptr);
  const struct {
    const char* wanted;
    int found;
  } cases[] = {
      {"Tex/Wall.jpg", 0}, {"tex/wall.jpg", 0}, {"TEX\\WALL.JPG", 0}, {"tex\\wall.jpg", 0},
      {"a.txt", 2},        {"A.TXT", 2},        {"readme", 5},       {"README", 5},
      {"../up.txt", -1},   {"..\\UP.TXT", -1},  {"tex", -1},         {"wall.jpg", -1},
      {"", -1},            {"readme ", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(directory->Find(c.wanted), c.found) << c.wanted;
}

TEST_F(ArchiveHoldTest, ReadsThroughAHeldArchiveOpenItOnce) {
  const std::string archive = At("scene.vxq");
  MakeArchive(archive, {"main.xql", "tex0.jpg", "tex1.jpg", "tex2.jpg", "tex3.jpg"});
  OpenCounter opens(archive);
  {
    ArchiveHold hold(archive);
    ASSERT_TRUE(hold.IsOpen());
    EXPECT_EQ(Load(archive + "/main.xql"), "main.xql");
    for (int i = 0; i < 4; ++i) {
      const std::string name = "tex" + std::to_string(i);
      EXPECT_EQ(Load(archive + "\\" + name + ".JPG"), name + ".jpg");
      EXPECT_EQ(Load(archive + "\\" + name + ".gif"), "<missing>");  // a mask that is not there
    }
    xzFile zip;
    EXPECT_EQ(zip.OpenEntry(archive.c_str(), "rb"), xzFile::kNoSuchEntry);  // the archive itself
    zip.CloseArchive();
    EXPECT_EQ(opens.Take(), 1);

    // A change to the held archive replaces the file: the hold reads the new one.
    CDataFile writer;
    ASSERT_TRUE(writer.Open((archive + "/new.txt").c_str(), CDataFile::kModeWrite));
    writer.Write("new", 3);
    ASSERT_EQ(writer.Close(), 0);
    OpenCounter changed(archive);
    EXPECT_EQ(Load(archive + "/new.txt"), "new");
    EXPECT_EQ(Load(archive + "/tex0.jpg"), "tex0.jpg");
    EXPECT_EQ(changed.Take(), 0);
  }
  // Without the hold every read opens the archive again.
  OpenCounter released(archive);
  EXPECT_EQ(Load(archive + "/main.xql"), "main.xql");
  EXPECT_GE(released.Take(), 1);
}

TEST_F(ArchiveHoldTest, FilesThatAreNoArchiveAreNotHeld) {
  WriteBytes(At("plain.vxq"), "records");
  ArchiveHold plain(At("plain.vxq"));
  EXPECT_FALSE(plain.IsOpen());
  ArchiveHold missing(At("missing.vxq"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(Load(At("plain.vxq")), "records");
}

}  // namespace
