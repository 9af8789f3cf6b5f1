// Recording the messages sent to FILE into record files and scene archive members.
#include <cstdlib>
#include <filesystem>

#include "file_stream_fixture.h"

namespace {

// Drives the bus as a program would: messages are queued with post, and deliver then hands them to
// the FILE stream, which records from SAVE until CLOSE. The tests compare the resulting bytes with
// records built independently by RecordBytes, or have unzip read the archive member. Failures are
// checked through the message boxes and the stream's idle mode. A target file is complete only
// once CLOSE has been delivered, so it is read after that.
class RecordTest : public FileStreamFixture {
 protected:
  // Posts a message with raw data (none for an empty vector) from outside any stream.
  void post(const char* path, const std::vector<std::uint8_t>& data = {}) {
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    ASSERT_EQ(bus->writePath(path), BUS_OK);
    if (!data.empty()) bus->write(data.data(), static_cast<std::uint32_t>(data.size()));
  }
};

TEST_F(RecordTest, PostsBecomeRecordsWithDotsWhereContextsWereLeft) {
  const std::string target = scratch("recorded.xql");
  const std::vector<std::uint8_t> names = {1, 0, 3, 'b', 'o', 'x'};
  const std::vector<std::uint8_t> type = StringPayload("OBJECT");
  const std::vector<std::uint8_t> cfg = StringPayload("START");
  post(":FILE");
  post("SAVE", StringPayload(target));
  post("INFO.NODE", names);
  post("NODE.A");
  post("TYPE", type);
  post("..");
  post("CFG", cfg);
  post(":FILE.CLOSE");
  deliver();

  // SAVE and CLOSE themselves leave no record. Tags are stored as posted, so TYPE stays relative
  // to NODE.A, and the ".." record must precede CFG or a reader would place CFG inside that node.
  const RecordBytes expected =
      RecordBytes().record("INFO.NODE", names).record("NODE.A").record("TYPE", type).record("..").record("CFG", cfg);
  EXPECT_EQ(ReadWholeFile(target), expected.bytes);
  EXPECT_EQ(fileInp->mode, CFileInp::kIdle);
  // The number in brackets is the payload size: names holds 6 bytes.
  EXPECT_NE(trace().find("--- write INFO.NODE (6)"), std::string::npos);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RecordTest, LoadAndMergeAreRecordedAndPayloadsLargerThanTheBufferKeptWhole) {
  const std::string target = scratch("big.xql");
  std::vector<std::uint8_t> large(5000);
  // The values wrap at 256 (index 37 gives 259, stored as 3), so a chunk lost or written out of
  // place shows up in the comparison.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  post(":FILE.SAVE", StringPayload(target));
  post(":FILE.LOAD", StringPayload("elsewhere"));
  post(":FILE.MESH", large);
  post(":FILE.CLOSE");
  deliver();
  EXPECT_EQ(ReadWholeFile(target),
            RecordBytes().record("FILE.LOAD", StringPayload("elsewhere")).record("FILE.MESH", large).bytes);
}

TEST_F(RecordTest, AnArchiveMemberIsWrittenThatUnzipReadsBack) {
  const std::string archive = scratch("saved.vxq");
  post(":FILE");
  post("SAVE", StringPayload(archive + "/main.xql"));
  post("INFO.TRACK", {2, 0});
  post("CLOSE");
  deliver();
  const std::string extracted = scratch("unzipped.xql");
  ASSERT_EQ(std::system(("unzip -p '" + archive + "' main.xql > '" + extracted + "'").c_str()), 0);
  EXPECT_EQ(ReadWholeFile(extracted), RecordBytes().record("INFO.TRACK", {2, 0}).bytes);
}

TEST_F(RecordTest, AFileThatCannotBeMadeShowsTheWarning) {
  const std::string target = scratch("no/such/folder/x.xql");
  post(":FILE.SAVE", StringPayload(target));
  deliver();
  EXPECT_EQ(bus->status, BUS_E_WRITE);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "WARNING");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(boxes[0].text.rfind("Can't make file ", 0), 0u);
  EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONWARNING) << "a failure ends a batch run with status 1";
  EXPECT_EQ(fileInp->mode, CFileInp::kIdle);
}

// A recording whose file cannot be stored at CLOSE (here: its folder is gone) is
// reported, and the old file stays.
TEST_F(RecordTest, ARecordingThatCannotBeStoredIsReportedAtClose) {
  const std::string folder = scratch("vanishing");
  std::filesystem::create_directories(folder);
  const std::string target = folder + "/scene.xql";
  post(":FILE.SAVE", StringPayload(target));
  post(":FILE.INFO", {1});
  // Delivered while the folder still exists, so SAVE succeeds and the single warning expected
  // below can only come from CLOSE.
  deliver();
  std::filesystem::remove_all(folder);
  post(":FILE.CLOSE");
  deliver();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Can't make file ", 0), 0u);
  EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONWARNING) << "a failure ends a batch run with status 1";
  EXPECT_EQ(probe->received.back().path, "MAIN.FILE.CLOSE");
}

}  // namespace
