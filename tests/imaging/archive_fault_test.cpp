// Every way of changing an archive, under every write failing in turn (full disk, file
// size limit) and killed at many byte positions: afterwards the archive is the old one
// byte for byte or the complete new one, a failed change is reported, and no temporary
// file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "common/write_fault.h"
#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/zip_archive.h"
#include "scratch_folder.h"

namespace {

using Members = std::map<std::string, std::string>;

class ArchiveFaultTest : public ScratchFolder {
 protected:
  static bool Store(const std::string& path, const std::string& data) {
    CDataFile file;
    return file.Open(path.c_str(), CDataFile::kModeWrite) &&
           file.Write(data.data(), uint32_t(data.size())) == data.size() && file.Close() == 0;
  }
  static std::string Load(const std::string& path) {
    CDataFile file;
    if (!file.Open(path.c_str(), CDataFile::kModeRead)) return "<missing>";
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetSize());
  }
  // Whether `bytes` are an archive holding exactly `members`, as unzip lists and tests
  // it and as we read it. The bytes are looked at outside the folder under test.
  bool Holds(const std::string& bytes, const Members& members) {
    const std::string archive = check_.Path() + "/check.zip";
    WriteBytes(archive, bytes);
    std::string listing;
    if (Run("unzip -Z1 " + Quote(archive), &listing) != 0) return false;
    std::vector<std::string> names;
    for (size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1)
      names.push_back(listing.substr(at, end - at));
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& [name, data] : members) expected.push_back(name);
    if (names != expected) return false;
    for (const auto& [name, data] : members)
      if (Load(archive + "/" + name) != data) return false;
    return Run("unzip -tq " + Quote(archive)) == 0;
  }

  TempFolder check_{"vxq-archive-check-"};
};

TEST_F(ArchiveFaultTest, InterruptedChangesLeaveTheOldArchiveOrTheNewOne) {
  const std::string archive = At("h.zip");
  const Members old = {{"a.txt", NoisyBytes(20000, 1)}, {"b.txt", NoisyBytes(150000, 2)}};
  for (const auto& [name, data] : old) ASSERT_TRUE(Store(archive + "/" + name, data));
  const std::string before = ReadBytes(archive);
  auto prepare = [&] { WriteBytes(archive, before); };

  // A 64 x 64 picture, saved into the archive as a BMP.
  std::vector<uint8_t> pixels(64 * 64 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
  auto savePicture = [&] {
    CImageBuf image;
    image.width = image.height = 64;
    image.bytesPerPixel = 3;
    image.pixels = pixels.data();
    const bool saved = image.SaveToFile((archive + "/pic.bmp").c_str()) != 0;
    image.pixels = nullptr;
    return saved;
  };
  auto holdsPicture = [&](const std::string& bytes) {
    const std::string copy = check_.Path() + "/pic.zip";
    WriteBytes(copy, bytes);
    CImageBuf image;
    if (image.LoadFromFile((copy + "/pic.bmp").c_str()) != 1 || image.width != 64 ||
        std::vector<uint8_t>(image.pixels, image.pixels + pixels.size()) != pixels)
      return false;
    Members after = old;
    after["pic.bmp"] = Load(copy + "/pic.bmp");
    return Holds(bytes, after);
  };

  const std::string added = NoisyBytes(40000, 3);
  const std::string replaced = NoisyBytes(25000, 4);
  const Members afterAdd = {{"a.txt", old.at("a.txt")}, {"b.txt", old.at("b.txt")}, {"c.txt", added}};
  const Members afterReplace = {{"A.TXT", replaced}, {"b.txt", old.at("b.txt")}};
  const Members afterRemove = {{"b.txt", old.at("b.txt")}};
  const std::vector<std::pair<const char*, SaveUnderFaults>> changes = {
      {"add",
       {archive, prepare, [&] { return Store(archive + "/c.txt", added); },
        [&](const std::string& bytes) { return Holds(bytes, afterAdd); }}},
      {"replace",
       {archive, prepare, [&] { return Store(archive + "/A.TXT", replaced); },
        [&](const std::string& bytes) { return Holds(bytes, afterReplace); }}},
      {"remove",
       {archive, prepare,
        [&] {
          xzFile zip;
          return zip.OpenArchive(archive.c_str(), "rb+") == 1 && zip.RemoveEntry("a.txt") == 1 &&
                 zip.CloseArchive() == 1;
        },
        [&](const std::string& bytes) { return Holds(bytes, afterRemove); }}},
      {"picture", {archive, prepare, savePicture, holdsPicture}},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    ExpectSaveSurvivesWriteFaults(change);
  }
}

// A new archive interrupted the same way: it is either absent or complete.
TEST_F(ArchiveFaultTest, InterruptedNewArchiveIsAbsentOrComplete) {
  const std::string data = NoisyBytes(150000, 5);
  ExpectSaveSurvivesWriteFaults({At("n.zip"), [&] { std::filesystem::remove(At("n.zip")); },
                                 [&] { return Store(At("n.zip/a.txt"), data); },
                                 [&](const std::string& bytes) { return Holds(bytes, {{"a.txt", data}}); }});
}

// A killed change leaves nothing beside the archive either: the changed archive is
// written without a name until it replaces the old one.
TEST_F(ArchiveFaultTest, KilledChangesLeaveNoTemporary) {
  ASSERT_TRUE(Store(At("h.zip/a.txt"), NoisyBytes(100000, 6)));
  const std::string before = ReadBytes(At("h.zip"));
  for (const long long bytes : {0LL, 1000LL, 50000LL, 90000LL}) {
    const WriteFaultOutcome out = RunWithWriteFault(root_, WriteFault::KillAtByte(bytes), [&] {
      return Store(At("h.zip/b.txt"), NoisyBytes(20000, 7));
    });
    EXPECT_EQ(out.end, WriteFaultOutcome::End::kKilled) << bytes;
    EXPECT_EQ(ReadBytes(At("h.zip")), before) << bytes;
    EXPECT_EQ(Listing(), std::vector<std::string>{"h.zip"}) << bytes;
  }
}

}  // namespace
