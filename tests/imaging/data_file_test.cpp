/*
 * Tests CDataFile over its three kinds of storage: a memory buffer, a file on disk and an entry
 * inside a zip archive. Memory files become readable or writable through Reopen, the others
 * through Open. Data written to a disk file or an entry reaches its destination at Close, so the
 * tests look at the folder before and after that call. Failure shows as 0 from Open and Reopen, as
 * -1 from Seek, as a short count from Read and Write, and as -1 from a Close that could not store
 * an entry.
 */
#include "imaging/data_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "imaging/zip_archive.h"
#include "scratch_folder.h"

namespace {

// Needs a file held in memory, that is a memory file or an archive entry; a plain disk file gives
// a null buffer.
std::string Contents(const CDataFile& file) {
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetSize());
}

TEST(DataFileMemoryTest, ReadSeekAndTellStayWithinBounds) {
  uint8_t data[] = {'0', '1', '2', '3', '4', '5', '6', '7'};
  CDataFile file(data, sizeof data);
  ASSERT_EQ(file.Reopen(CDataFile::kModeRead), 1);
  EXPECT_EQ(file.Seek(4, 0), 4);
  // There is no origin 3: 0 counts from the start, 1 from the current position and 2 from the end.
  // A failed seek leaves the position where it was.
  EXPECT_EQ(file.Seek(1, 3), -1);
  EXPECT_EQ(file.Tell(), 4);
  char out[10];
  EXPECT_EQ(file.Read(out, 10), 4u);
  EXPECT_EQ(std::string(out, 4), "4567");
  EXPECT_EQ(file.Read(out, 1), 0u);
  EXPECT_EQ(file.Seek(20, 2), 28);  // past the data: allowed, reads nothing
  EXPECT_EQ(file.Read(out, 1), 0u);
  // Positions never wrap: below 0 or beyond INT32_MAX the seek fails.
  EXPECT_EQ(file.Seek(-1, 0), -1);
  // The position is still 28 after the failed seek above, so going back 29 would end at -1.
  EXPECT_EQ(file.Seek(-29, 1), -1);
  EXPECT_EQ(file.Seek(INT32_MAX, 0), INT32_MAX);
  EXPECT_EQ(file.Seek(1, 1), -1);
  EXPECT_EQ(file.Tell(), INT32_MAX);
}

TEST(DataFileMemoryTest, CallersBufferIsOverwrittenInPlaceButNeverGrown) {
  uint8_t data[4] = {'a', 'b', 'c', 'd'};
  CDataFile file(data, sizeof data);
  ASSERT_EQ(file.Reopen(CDataFile::kModeRead), 1);
  file.Seek(1, 0);
  EXPECT_EQ(file.Write("XY", 2), 2u);
  // The position is 3 and one byte is left. A write that does not fit is refused whole, not cut
  // short, so the 'd' survives.
  EXPECT_EQ(file.Write("ZZ", 2), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "aXYd");
  EXPECT_EQ(file.GetBuffer(), data);
  file.Close();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "aXYd");
}

TEST(DataFileMemoryTest, GrowsInWholeStepsAndRewindsForReading) {
  CDataFile file("");
  EXPECT_EQ(file.Reopen(CDataFile::kModeRead), 0);  // nothing to read yet
  ASSERT_EQ(file.Reopen(CDataFile::kModeWrite), 1);
  const std::string data = NoisyBytes(20000, 5);
  // Four pieces of 4,096 bytes fill the first 16,384 exactly; the fifth, of 3,616 bytes, forces
  // the buffer to grow.
  for (size_t at = 0; at < data.size(); at += 4096)
    ASSERT_EQ(file.Write(data.data() + at, uint32_t(std::min<size_t>(4096, data.size() - at))),
              std::min<size_t>(4096, data.size() - at));
  EXPECT_EQ(file.GetSize(), 20000u);
  EXPECT_EQ(Contents(file), data);
  // After the rewind the file no longer grows: the capacity is two steps, 32,768.
  ASSERT_EQ(file.Reopen(CDataFile::kModeRead), 1);
  EXPECT_EQ(file.Tell(), 0);
  // Seeking beyond the 20,000 bytes in use is fine within the capacity: 32,760 plus 8 ends exactly
  // at 32,768, and one more byte is refused.
  file.Seek(32760, 0);
  EXPECT_EQ(file.Write("12345678", 8), 8u);
  EXPECT_EQ(file.Write("9", 1), 0u);
  EXPECT_EQ(file.GetSize(), 32768u);
}

TEST(DataFileMemoryTest, WritingPastTheEndFillsTheGapWithZeros) {
  CDataFile file("");
  ASSERT_EQ(file.Reopen(CDataFile::kModeWrite), 1);
  file.Write("ab", 2);
  file.Seek(6, 0);
  file.Write("c", 1);
  // The explicit length is needed because the expected text contains zero bytes, at which a plain
  // literal would end.
  EXPECT_EQ(Contents(file), std::string("ab\0\0\0\0c", 7));
  // Reopening for writing discards the earlier contents.
  EXPECT_EQ(file.Reopen(CDataFile::kModeWrite), 1);
  EXPECT_EQ(file.GetSize(), 0u);
}

TEST(DataFileModeTest, InvalidModesFail) {
  CDataFile file;
  EXPECT_EQ(file.Open("/proc/self/status", 2), 0);
  EXPECT_EQ(file.Open("/proc/self/status", 3), 0);
  EXPECT_EQ(file.GetSize(), 0u);
  EXPECT_NE(file.Open("/proc/self/status", 0x1000), 0);  // higher bits are kept, not used
}

class DataFileDiskTest : public ScratchFolder {};

TEST_F(DataFileDiskTest, WrittenFileReplacesTheOldOneOnlyAtClose) {
  WriteBytes(At("photo.jpg"), "old contents");
  CDataFile file;
  // The added high bit does not change the mode: this opens for writing, as the checks below show.
  ASSERT_NE(file.Open(At("photo.jpg").c_str(), 0x1001), 0);
  EXPECT_EQ(file.Write("new", 3), 3u);
  EXPECT_EQ(file.GetSize(), 3u);
  EXPECT_EQ(file.GetBuffer(), nullptr);
  // Until Close, anyone opening the path still finds the complete old file.
  EXPECT_EQ(ReadBytes(At("photo.jpg")), "old contents");
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadBytes(At("photo.jpg")), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"photo.jpg"});

  ASSERT_NE(file.Open(At("photo.jpg").c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(file.IsArchive(), 0);
  EXPECT_EQ(file.Seek(0, 2), 3);
  EXPECT_EQ(file.Seek(-1, 1), 2);
  char c = 0;
  EXPECT_EQ(file.Read(&c, 5), 1u);
  EXPECT_EQ(c, 'w');
}

TEST_F(DataFileDiskTest, AbandonedWriteLeavesTheOldFileAndNoTemporary) {
  WriteBytes(At("clip.avi"), "old contents");
  CDataFile file;
  ASSERT_NE(file.Open(At("clip.avi").c_str(), CDataFile::kModeWrite), 0);
  EXPECT_EQ(file.Write("part of a clip", 14), 14u);
  // Abandon ends the write without the replacement that Close would make, and the listing proves
  // that the partial data is gone too.
  file.Abandon();
  EXPECT_EQ(ReadBytes(At("clip.avi")), "old contents");
  EXPECT_EQ(Listing(), std::vector<std::string>{"clip.avi"});
}

// Several dots must not make the path look like an entry "jpg" or "small.jpg" inside an archive.
TEST_F(DataFileDiskTest, NewFileWithSeveralDotsIsCreated) {
  CDataFile file;
  ASSERT_NE(file.Open(At("photo.small.jpg").c_str(), CDataFile::kModeWrite), 0);
  file.Write("jpeg", 4);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadBytes(At("photo.small.jpg")), "jpeg");
}

TEST_F(DataFileDiskTest, UnopenablePathsFail) {
  CDataFile file;
  EXPECT_EQ(file.Open(At("missing.txt").c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(file.Open(root_.c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(file.Open(root_.c_str(), CDataFile::kModeWrite), 0);
  // Missing parent folders are not created on the way.
  EXPECT_EQ(file.Open(At("no/folder/file.txt").c_str(), CDataFile::kModeWrite), 0);
}

class DataFileArchiveTest : public ScratchFolder {
 protected:
  // Returns 0 when stored, -1 when Close fails and 1 when Open already refuses, so a test
  // expecting -1 also proves that the failure came at Close.
  int Save(const std::string& path, const std::string& data) {
    CDataFile file;
    if (!file.Open(path.c_str(), CDataFile::kModeWrite)) return 1;
    file.Write(data.data(), uint32_t(data.size()));
    return file.Close();
  }
};

TEST_F(DataFileArchiveTest, EntriesAreStoredAtCloseAndReadWhole) {
  const std::string scene = At("scene.zip");
  {
    CDataFile file;
    ASSERT_NE(file.Open((scene + "/main.xql").c_str(), CDataFile::kModeWrite), 0);
    EXPECT_EQ(file.Write("records", 7), 7u);
    EXPECT_TRUE(Listing().empty());  // nothing on disk before Close
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Close(), 0);  // twice is harmless
    EXPECT_EQ(std::string(file.GetPath()), scene + "/main.xql");
  }
  ASSERT_EQ(Save(scene + "/tex/wall.jpg", "wall"), 0);
  ASSERT_EQ(Save(scene + "/main.xql", "records v2"), 0);

  CDataFile file;
  // Opening the archive by its own path gives no contents, only the mark that it is an archive.
  // The following Open calls reuse the object without a Close between them, and the mark must then
  // go away.
  ASSERT_NE(file.Open(scene.c_str(), CDataFile::kModeRead), 0);
  EXPECT_NE(file.IsArchive(), 0);
  EXPECT_EQ(file.GetBuffer(), nullptr);
  ASSERT_NE(file.Open((scene + "/main.xql").c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(file.IsArchive(), 0);
  EXPECT_EQ(Contents(file), "records v2");
  ASSERT_NE(file.Open((scene + "/TEX/wall.jpg").c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(Contents(file), "wall");
  EXPECT_EQ(file.Open((scene + "/missing.xql").c_str(), CDataFile::kModeRead), 0);
  file.Close();
  EXPECT_EQ(file.IsArchive(), 0);
  EXPECT_EQ(Listing(), std::vector<std::string>{"scene.zip"});
}

TEST_F(DataFileArchiveTest, EmptyAndExtensionlessEntriesRoundTrip) {
  const std::string house = At("house.zip");
  ASSERT_EQ(Save(house + "/readme", "read me"), 0);
  ASSERT_EQ(Save(house + "/empty.txt", ""), 0);
  CDataFile file;
  ASSERT_NE(file.Open((house + "/readme").c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(Contents(file), "read me");
  // An empty entry opens successfully; only its size is 0, which keeps it distinct from a missing
  // entry.
  ASSERT_NE(file.Open((house + "/empty.txt").c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(file.GetSize(), 0u);
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0u);
}

TEST_F(DataFileArchiveTest, FailedWriteBackIsReported) {
  // The archive cannot be created: its folder does not exist.
  EXPECT_EQ(Save(At("nofolder/scene.zip/main.xql"), "data"), -1);
  // The file in the way is no archive: it is left alone.
  WriteBytes(At("text.zip"), "not a zip archive");
  EXPECT_EQ(Save(At("text.zip/main.xql"), "data"), -1);
  EXPECT_EQ(ReadBytes(At("text.zip")), "not a zip archive");
}

TEST_F(DataFileArchiveTest, NamesEscapingTheArchiveAreRefused) {
  ASSERT_EQ(Save(At("scene.zip/main.xql"), "records"), 0);
  const std::string before = ReadBytes(At("scene.zip"));
  // The leading slash only joins the name to the archive path. "tex/../../evil.txt" goes one
  // folder down and two up, so it ends outside even though it starts inside.
  for (const char* name : {"/../evil.txt", "/tex/../../evil.txt", "/..\\evil.txt"})
    EXPECT_EQ(Save(At("scene.zip") + name, "x"), -1) << name;
  EXPECT_EQ(ReadBytes(At("scene.zip")), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"scene.zip"});
}

}  // namespace
