// Every way of changing an archive, interrupted at many points of writing the changed
// file (a write that fails, or a process killed there): afterwards the archive is the
// old one byte for byte or the complete new one, a failed change is reported, and no
// temporary file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "file_size_fault.h"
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
  // The archive holds exactly `members`, as unzip lists and tests it and as we read it.
  ::testing::AssertionResult Holds(const std::string& archive, const Members& members) {
    std::string listing;
    if (Run("unzip -Z1 " + Quote(archive), &listing) != 0) return ::testing::AssertionFailure() << listing;
    std::vector<std::string> names;
    for (size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1)
      names.push_back(listing.substr(at, end - at));
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& [name, data] : members) expected.push_back(name);
    if (names != expected) return ::testing::AssertionFailure() << "members: " << listing;
    for (const auto& [name, data] : members)
      if (Load(archive + "/" + name) != data) return ::testing::AssertionFailure() << name << " differs";
    std::string report;
    if (Run("unzip -tq " + Quote(archive), &report) != 0) return ::testing::AssertionFailure() << report;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ArchiveFaultTest, InterruptedChangesLeaveTheOldArchiveOrTheNewOne) {
  const std::string archive = At("h.zip");
  const Members old = {{"a.txt", NoisyBytes(20000, 1)}, {"b.txt", NoisyBytes(30000, 2)}};
  for (const auto& [name, data] : old) ASSERT_TRUE(Store(archive + "/" + name, data));
  const std::string before = ReadBytes(archive);

  // A 64 x 64 picture saved into the archive as a BMP of 12,342 bytes.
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
  const std::string added = NoisyBytes(40000, 3);
  const std::string replaced = NoisyBytes(25000, 4);
  struct Change {
    const char* name;
    std::function<bool()> run;
    Members after;  // empty for the picture, which is checked by loading it back
  };
  const std::vector<Change> changes = {
      {"add", [&] { return Store(archive + "/c.txt", added); },
       {{"a.txt", old.at("a.txt")}, {"b.txt", old.at("b.txt")}, {"c.txt", added}}},
      {"replace", [&] { return Store(archive + "/A.TXT", replaced); },
       {{"A.TXT", replaced}, {"b.txt", old.at("b.txt")}}},
      {"remove",
       [&] {
         xzFile zip;
         return zip.OpenArchive(archive.c_str(), "rb+") == 1 && zip.RemoveEntry("a.txt") == 1 &&
                zip.CloseArchive() == 1;
       },
       {{"b.txt", old.at("b.txt")}}},
      {"picture", savePicture, {}},
  };

  for (const Change& change : changes) {
    for (const FaultKind kind : {FaultKind::kWriteFails, FaultKind::kKilled}) {
      int failures = 0;
      int successes = 0;
      for (const uint64_t limit : {0u, 200u, 20000u, 40000u, 60000u, 1u << 20}) {
        const std::string where = std::string(change.name) + (kind == FaultKind::kKilled ? " killed" : " failing") +
                                  " at " + std::to_string(limit);
        WriteBytes(archive, before);
        const FaultOutcome outcome = RunWithFileSizeLimit(limit, kind, change.run);
        EXPECT_EQ(Listing(), std::vector<std::string>{"h.zip"}) << where;
        const bool unchanged = ReadBytes(archive) == before;
        if (kind == FaultKind::kWriteFails) {
          EXPECT_FALSE(outcome.killed) << where;
          EXPECT_EQ(unchanged, !outcome.succeeded) << where;  // a failure is reported
        }
        if (unchanged) {
          ++failures;
          continue;
        }
        ++successes;
        Members after = change.after;
        if (after.empty()) {
          CImageBuf image;
          ASSERT_EQ(image.LoadFromFile((archive + "/pic.bmp").c_str()), 1) << where;
          EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + pixels.size()), pixels) << where;
          after = old;
          after["pic.bmp"] = Load(archive + "/pic.bmp");
        }
        EXPECT_TRUE(Holds(archive, after)) << where;
      }
      // The limits reach from nothing written to everything written.
      EXPECT_GT(failures, 0) << change.name;
      EXPECT_GT(successes, 0) << change.name;
    }
  }
}

// A new archive interrupted the same way: it is either absent or complete.
TEST_F(ArchiveFaultTest, InterruptedNewArchiveIsAbsentOrComplete) {
  const std::string data = NoisyBytes(50000, 5);
  for (const FaultKind kind : {FaultKind::kWriteFails, FaultKind::kKilled}) {
    for (const uint64_t limit : {0u, 100u, 20000u, 1u << 20}) {
      std::filesystem::remove(At("n.zip"));
      const FaultOutcome outcome = RunWithFileSizeLimit(limit, kind, [&] { return Store(At("n.zip/a.txt"), data); });
      const bool created = std::filesystem::exists(At("n.zip"));
      if (kind == FaultKind::kWriteFails) {
        EXPECT_EQ(created, outcome.succeeded) << limit;
      }
      EXPECT_EQ(created, limit == (1u << 20)) << limit;
      if (created) {
        EXPECT_TRUE(Holds(At("n.zip"), {{"a.txt", data}}));
      }
      EXPECT_EQ(Listing(), created ? std::vector<std::string>{"n.zip"} : std::vector<std::string>{}) << limit;
    }
  }
}

}  // namespace
