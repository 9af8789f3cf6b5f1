/*
 * Tests xzFile, which finds, adds, replaces and removes entries in a zip archive, by checking both
 * what it reads back and the raw bytes it leaves on disk. Store and Load do one complete open,
 * transfer and close each, so every check starts from the file and not from state kept in memory.
 * Several tests decode the end record and headers with zipfmt, or rewrite them to build archives
 * that the writer itself would not make. The last tests make a save fail and require the old
 * archive, byte for byte, with no leftover files.
 */
#include "imaging/zip_archive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <ctime>

#include "imaging/data_file.h"
#include "imaging/zip_format.h"
#include "imaging/zip_reader.h"
#include "scratch_folder.h"

namespace {

using zipfmt::Get16;
using zipfmt::Get32;

class ZipArchiveTest : public ScratchFolder {
 protected:
  // Stores `data` as the entry that `path` names, as CDataFile does at Close.
  static int Store(const std::string& path, const std::string& data) {
    xzFile zip;
    const int opened = zip.OpenEntry(path.c_str(), "w");
    // Without an open entry nothing is written, and the 0 makes Store report failure.
    const int written = opened == 1 ? zip.WriteEntry(data.data(), uint32_t(data.size())) : 0;
    // CloseArchive stands first so that it also runs after a failed write; with the operands
    // swapped, the short circuit would skip it.
    return zip.CloseArchive() && written;
  }
  // The whole entry, or the negative result of the first failing step.
  static std::string Load(const std::string& path, int32_t* error = nullptr) {
    xzFile zip;
    // Any result other than 1 ends here, whether the entry is missing or the archive did not open,
    // and then `error` is left untouched.
    if (zip.OpenEntry(path.c_str(), "rb") != 1) return "<missing>";
    std::string data(zip.GetEntrySize(), '\0');
    const int32_t n = zip.ReadEntry(data.data(), uint32_t(data.size()));
    if (error) *error = n < 0 ? n : 0;
    return n < 0 ? "<error>" : data.substr(0, size_t(n));
  }
  // Takes the last bytes of the file as the end record, so it fits only archives without a
  // trailing comment.
  static zipfmt::EndRecord End(const std::string& bytes) {
    zipfmt::EndRecord end;
    EXPECT_TRUE(zipfmt::Decode(
        reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - zipfmt::EndRecord::kSize,
        end));
    return end;
  }
  static const uint8_t* U8(const std::string& s, size_t at = 0) {
    return reinterpret_cast<const uint8_t*>(s.data()) + at;
  }
};

TEST_F(ZipArchiveTest, NewArchiveHoldsOneDeflatedEntry) {
  ASSERT_TRUE(Store(At("new.zip/a.txt"), "hello hello hello"));
  const std::string bytes = ReadBytes(At("new.zip"));
  zipfmt::LocalHeader local;
  ASSERT_TRUE(zipfmt::Decode(U8(bytes), local));
  EXPECT_EQ(local.versionNeeded, 20);
  EXPECT_EQ(local.method, zipfmt::kMethodDeflated);
  EXPECT_EQ(local.uncompressedSize, 17u);
  EXPECT_EQ(local.crc, crc32(0, U8("hello hello hello"), 17));
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The top seven bits of a DOS date count years from 1980 while tm_year counts from 1900, hence
  // the 80: for 2024 both sides are 44.
  EXPECT_EQ(local.dosDate >> 9, t.tm_year - 80);
  EXPECT_EQ(End(bytes).entriesTotal, 1);
  EXPECT_EQ(Load(At("new.zip/a.txt")), "hello hello hello");
  EXPECT_EQ(Listing(), std::vector<std::string>{"new.zip"});
}

TEST_F(ZipArchiveTest, AppendingKeepsEntriesInPlaceAndReplacingKeepsOneOfAName) {
  ASSERT_TRUE(Store(At("h.zip/a.txt"), "first a"));
  const std::string one = ReadBytes(At("h.zip"));
  const uint32_t oldDirectory = End(one).directoryOffset;
  ASSERT_TRUE(Store(At("h.zip/b.txt"), "bee"));
  const std::string two = ReadBytes(At("h.zip"));
  // What lies before the old directory must not change, and the new entry's local header begins
  // exactly where that directory began. The directory is then written again after the new data.
  EXPECT_EQ(two.compare(0, oldDirectory, one, 0, oldDirectory), 0);
  EXPECT_EQ(Get32(U8(two, oldDirectory)), zipfmt::LocalHeader::kSignature);
  EXPECT_EQ(End(two).entriesTotal, 2);

  // Names are matched without regard to case, so this replaces a.txt and the count stays at 2.
  ASSERT_TRUE(Store(At("h.zip/A.TXT"), "second a"));
  EXPECT_EQ(End(ReadBytes(At("h.zip"))).entriesTotal, 2);
  EXPECT_EQ(Load(At("h.zip/a.txt")), "second a");
  EXPECT_EQ(Load(At("h.zip/b.txt")), "bee");
  EXPECT_EQ(Listing(), std::vector<std::string>{"h.zip"});
}

// An archive made elsewhere may hold a name twice; replacing it must remove both, or
// lookups would go on finding old data.
TEST_F(ZipArchiveTest, ReplacingRemovesEveryEntryOfTheName) {
  std::string report;
  ASSERT_EQ(Run("python3 -W ignore -c 'import sys, zipfile\n"
                "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
                "  z.writestr(\"a.txt\", \"old one\"); z.writestr(\"A.txt\", \"old two\")' " +
                    At("twice.zip"),
                &report),
            0)
      << report;
  ASSERT_TRUE(Store(At("twice.zip/a.txt"), "new"));
  // Removing only one of the two old entries would leave a count of 2 here.
  EXPECT_EQ(End(ReadBytes(At("twice.zip"))).entriesTotal, 1);
  EXPECT_EQ(Load(At("twice.zip/a.txt")), "new");
}

TEST_F(ZipArchiveTest, LookupIgnoresCaseAndSeparatorKind) {
  ASSERT_TRUE(Store(At("h.zip/tex/Wall.jpg"), "wall"));
  EXPECT_EQ(Load(At("h.zip/TEX/WALL.JPG")), "wall");
  EXPECT_EQ(Load(At("h.zip/tex\\wall.jpg")), "wall");
  xzFile zip;
  EXPECT_EQ(zip.OpenEntry(At("h.zip/tex/other.jpg").c_str(), "rb"), xzFile::kNoSuchEntry);
  EXPECT_STREQ(zip.GetErrorText(), "Can't find the file!");
  zip.CloseArchive();
  // A path that names the archive but no entry also counts as a missing entry, whereas a file that
  // is no archive gives 0 below.
  EXPECT_EQ(zip.OpenEntry(At("h.zip").c_str(), "rb"), xzFile::kNoSuchEntry);
  zip.CloseArchive();
  WriteBytes(At("plain.txt"), "no archive");
  EXPECT_EQ(zip.OpenEntry(At("plain.txt").c_str(), "rb"), 0);
}

// Every case starts from a copy of one sound archive and damages one thing. Each must fail through
// both xzFile and the whole-entry read of CDataFile. Header fields are changed in the local and
// the central copy alike, so that the two still agree and the damage itself is what gets reported.
TEST_F(ZipArchiveTest, DamagedArchivesAreReportedNotRead) {
  const std::string data = NoisyBytes(5000, 1);
  ASSERT_TRUE(Store(At("good.zip/a.bin"), data));
  const std::string good = ReadBytes(At("good.zip"));
  const uint32_t directory = End(good).directoryOffset;
  // The length of "a.bin". A local header has 30 fixed bytes, so with the name the compressed data
  // starts at offset 35.
  const size_t nameLength = 5;
  auto patch32 = [](std::string& s, size_t at, uint32_t v) {
    zipfmt::Put32(reinterpret_cast<uint8_t*>(s.data()) + at, v);
  };
  struct Case {
    const char* fault;
    std::string bytes;
    int32_t expected;  // ReadEntry's result; 0: the archive does not open at all
  };
  std::vector<Case> cases;
  {
    std::string s = good;  // CRC changed in both headers: the data no longer matches
    // The checksum lies at offset 14 of the local header and at 16 of the central one. The
    // compressed size follows at 18 and 20, the uncompressed size at 22 and 24.
    patch32(s, 14, 0x12345678);
    patch32(s, directory + 16, 0x12345678);
    cases.push_back({"crc mismatch", s, kZipCrcMismatch});
  }
  {
    std::string s = good;  // an uncompressed size no deflate stream of this length gives
    patch32(s, 22, 0xFFFFFF00);
    patch32(s, directory + 24, 0xFFFFFF00);
    cases.push_back({"size beyond the archive", s, kZipDamaged});
  }
  {
    std::string s = good;  // compressed data reaching into the directory
    // The data starts at 35, so a length equal to the directory's offset makes it end 35 bytes
    // inside or beyond the directory.
    patch32(s, 18, directory);
    patch32(s, directory + 20, directory);
    cases.push_back({"data past the directory", s, kZipDamaged});
  }
  {
    std::string s = good;  // deflate data cut short
    s[30 + nameLength + 3] ^= 0x55;
    s[30 + nameLength + 4] ^= 0x55;
    cases.push_back({"corrupt deflate data", s, 0});
  }
  {
    std::string s = good;  // an end record further than 65,535 bytes from the end
    // The last two bytes of the end record give the comment length. With 65,535 bytes added behind
    // its 22, the record starts 65,557 bytes before the end of the file.
    zipfmt::Put16(reinterpret_cast<uint8_t*>(s.data()) + s.size() - 2, 0xFFFF);
    s += std::string(0xFFFF, 'c');
    cases.push_back({"long comment", s, 0});
  }
  for (const Case& c : cases) {
    WriteBytes(At("bad.zip"), c.bytes);
    // Reset for each case, because Load does not set it when the entry cannot be opened.
    int32_t error = 0;
    const std::string read = Load(At("bad.zip/a.bin"), &error);
    EXPECT_NE(read, data) << c.fault;
    // A 0 leaves the error code unchecked; the case then only demands that the data does not come
    // back and that CDataFile refuses it.
    if (c.expected != 0) {
      EXPECT_EQ(error, c.expected) << c.fault;
    }
    CDataFile file;
    EXPECT_EQ(file.Open(At("bad.zip/a.bin").c_str(), CDataFile::kModeRead), 0) << c.fault;
  }
}

// A directory listing its entries in another order than their data: removal must find
// each entry's extent from the local header offsets.
TEST_F(ZipArchiveTest, RemovalFollowsLocalOffsetsNotDirectoryOrder) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    ASSERT_TRUE(Store(At("h.zip/") + name, std::string(name) + " data " + NoisyBytes(300, 7)));
  std::string bytes = ReadBytes(At("h.zip"));
  const zipfmt::EndRecord end = End(bytes);
  std::vector<std::string> records;
  // Each record's length depends on its name and extra fields, so the next one is found only by
  // decoding the current one.
  for (size_t at = end.directoryOffset; records.size() < 3;) {
    zipfmt::CentralHeader h;
    ASSERT_TRUE(zipfmt::Decode(U8(bytes, at), h));
    records.push_back(bytes.substr(at, h.RecordSize()));
    at += h.RecordSize();
  }
  // The order becomes c, a, b. The total length is the same, so the end record stays valid.
  bytes.replace(end.directoryOffset, end.directorySize, records[2] + records[0] + records[1]);
  WriteBytes(At("h.zip"), bytes);

  xzFile zip;
  ASSERT_EQ(zip.OpenArchive(At("h.zip").c_str(), "rb+"), 1);
  // c.txt is now first in the directory but last in the data. Taking the next directory record as
  // the end of its data would point to a.txt, which lies before it.
  ASSERT_EQ(zip.RemoveEntry("C.TXT"), 1);
  ASSERT_EQ(zip.CloseArchive(), 1);
  EXPECT_EQ(End(ReadBytes(At("h.zip"))).entriesTotal, 2);
  EXPECT_EQ(Load(At("h.zip/a.txt")), "a.txt data " + NoisyBytes(300, 7));
  EXPECT_EQ(Load(At("h.zip/b.txt")), "b.txt data " + NoisyBytes(300, 7));
  EXPECT_EQ(Load(At("h.zip/c.txt")), "<missing>");
  std::string report;
  EXPECT_EQ(Run("unzip -tq '" + At("h.zip") + "'", &report), 0) << report;
  EXPECT_EQ(Listing(), std::vector<std::string>{"h.zip"});
}

// Two entries may share one local header and its data. Removing one of them keeps the
// data for the other, at its new place.
TEST_F(ZipArchiveTest, RemovingAnEntryKeepsDataThatAnotherEntryShares) {
  const std::string shared = "shared " + NoisyBytes(400, 8);
  ASSERT_TRUE(Store(At("h.zip/a.txt"), shared));
  ASSERT_TRUE(Store(At("h.zip/c.txt"), "c data"));
  std::string bytes = ReadBytes(At("h.zip"));
  zipfmt::EndRecord end = End(bytes);
  zipfmt::CentralHeader first;
  ASSERT_TRUE(zipfmt::Decode(U8(bytes, end.directoryOffset), first));
  ASSERT_EQ(first.localOffset, 0u);
  // b.txt: a copy of a.txt's central header under another name of the same length.
  std::string alias = bytes.substr(end.directoryOffset, first.RecordSize());
  // The name begins right after the fixed part of the record, so this one byte turns "a.txt" into
  // "b.txt". The local header still says "a.txt", and the entry must be readable all the same.
  alias[zipfmt::CentralHeader::kSize] = 'b';
  bytes.insert(end.directoryOffset + first.RecordSize(), alias);
  end.entriesOnDisk = end.entriesTotal = 3;
  // The new record goes in behind the start of the directory, so its offset holds; only the counts
  // and the size change.
  end.directorySize += uint32_t(alias.size());
  zipfmt::Encode(end, reinterpret_cast<uint8_t*>(bytes.data()) + bytes.size() - zipfmt::EndRecord::kSize);
  WriteBytes(At("h.zip"), bytes);
  ASSERT_EQ(Load(At("h.zip/b.txt")), shared);

  // The first pass removes one of the two entries that share data, the second an unrelated one.
  // b.txt must read back after both.
  for (const char* name : {"a.txt", "c.txt"}) {
    xzFile zip;
    ASSERT_EQ(zip.OpenArchive(At("h.zip").c_str(), "rb+"), 1);
    ASSERT_EQ(zip.RemoveEntry(name), 1) << name;
    ASSERT_EQ(zip.CloseArchive(), 1);
    EXPECT_EQ(Load(At("h.zip/b.txt")), shared) << name;
    EXPECT_EQ(Load(At(std::string("h.zip/") + name)), "<missing>");
  }
  EXPECT_EQ(End(ReadBytes(At("h.zip"))).entriesTotal, 1);
  EXPECT_EQ(Listing(), std::vector<std::string>{"h.zip"});
}

TEST_F(ZipArchiveTest, FailedRemovalKeepsTheOldEntryAndAddsNoDuplicate) {
  // A name so long that no temporary file can be made beside it.
  const std::string archive = At(std::string(246, 'n') + ".zip");
  ASSERT_TRUE(Store(At("short.zip/a.txt"), "old"));
  // The name has 250 characters, close to the usual Linux limit of 255, so a longer temporary name
  // beside it is refused while the archive itself can still be opened.
  std::filesystem::rename(At("short.zip"), archive);
  const std::string before = ReadBytes(archive);
  xzFile zip;
  // Opening an existing name for writing first removes the old entry, which needs a copy of the
  // archive in a temporary file. The failure must therefore show here, before new data is added.
  EXPECT_EQ(zip.OpenEntry((archive + "/a.txt").c_str(), "w"), 0);
  EXPECT_STREQ(zip.GetErrorText(), "Can't open new zip file for copying");
  EXPECT_EQ(zip.CloseArchive(), 1);
  EXPECT_EQ(ReadBytes(archive), before);

  CDataFile file;
  ASSERT_NE(file.Open((archive + "/a.txt").c_str(), CDataFile::kModeWrite), 0);
  file.Write("new", 3);
  // CDataFile does not touch the archive before Close, so Open and Write succeed and only this
  // result reveals the failure.
  EXPECT_EQ(file.Close(), -1);
  EXPECT_EQ(ReadBytes(archive), before);
}

// Writes that fail half way (the file size limit stands in for a full disk) leave the
// archive as it was, and the failure is reported.
TEST_F(ZipArchiveTest, FailedAppendRestoresTheArchive) {
  ASSERT_TRUE(Store(At("h.zip/a.txt"), "kept"));
  const std::string before = ReadBytes(At("h.zip"));
  struct sigaction ignore{}, saved{};
  ignore.sa_handler = SIG_IGN;
  // By default this signal would kill the test process at the limit; ignored, it lets the write
  // fail with an error instead.
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
  // again.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  // Noisy data barely compresses, so 100,000 bytes must run into the limit of 4,096. One store
  // appends to an existing archive and the other creates a new one.
  const bool stored = Store(At("h.zip/big.bin"), NoisyBytes(100000, 3));
  const bool created = Store(At("fresh.zip/big.bin"), NoisyBytes(100000, 3));
  // The limit and the signal handling apply to the whole process, so both are put back before any
  // check can end or report the test.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_FALSE(stored);
  EXPECT_FALSE(created);
  EXPECT_EQ(ReadBytes(At("h.zip")), before);
  // The archive that could not be completed must be gone, not left behind as a fragment.
  EXPECT_EQ(Listing(), std::vector<std::string>{"h.zip"});
}

}  // namespace
