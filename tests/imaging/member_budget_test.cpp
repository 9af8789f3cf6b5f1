// An archive of about 1 MB whose one entry inflates to 1 GiB: reading it whole must fail
// at once, before memory is taken or data inflated, and say why.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <string>

#include "imaging/data_file.h"
#include "imaging/zip_archive.h"
#include "imaging/zip_format.h"
#include "imaging/zip_reader.h"
#include "scratch_folder.h"

namespace {

constexpr uint32_t kChunk = 1 << 20;
constexpr uint32_t kChunks = 1024;

// A raw deflate stream of kChunks x kChunk zero bytes: one byte-aligned block sequence
// for a chunk (a full flush resets the history, so every chunk packs the same), repeated,
// then an empty final block.
std::string ZeroBomb() {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string zeros(kChunk, '\0');
  std::string chunk(deflateBound(&z, kChunk) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(zeros.data());
  z.avail_in = kChunk;
  z.next_out = reinterpret_cast<Bytef*>(chunk.data());
  z.avail_out = uInt(chunk.size());
  deflate(&z, Z_FULL_FLUSH);
  chunk.resize(z.total_out);
  deflateEnd(&z);
  std::string stream;
  for (uint32_t i = 0; i < kChunks; ++i) stream += chunk;
  return stream + std::string("\x03\x00", 2);
}

std::string Archive(const std::string& name, const std::string& packed, uint32_t size, uint32_t crc) {
  zipfmt::LocalHeader local;
  local.crc = crc;
  local.compressedSize = uint32_t(packed.size());
  local.uncompressedSize = size;
  local.nameLength = uint16_t(name.size());
  zipfmt::CentralHeader central;
  central.crc = crc;
  central.compressedSize = local.compressedSize;
  central.uncompressedSize = size;
  central.nameLength = local.nameLength;
  zipfmt::EndRecord end;
  end.entriesOnDisk = end.entriesTotal = 1;
  end.directorySize = uint32_t(zipfmt::CentralHeader::kSize + name.size());
  end.directoryOffset = uint32_t(zipfmt::LocalHeader::kSize + name.size() + packed.size());
  std::string bytes(zipfmt::LocalHeader::kSize, '\0');
  zipfmt::Encode(local, reinterpret_cast<uint8_t*>(bytes.data()));
  bytes += name + packed;
  std::string record(zipfmt::CentralHeader::kSize, '\0');
  zipfmt::Encode(central, reinterpret_cast<uint8_t*>(record.data()));
  std::string tail(zipfmt::EndRecord::kSize, '\0');
  zipfmt::Encode(end, reinterpret_cast<uint8_t*>(tail.data()));
  return bytes + record + name + tail;
}

class MemberBudgetTest : public ScratchFolder {};

TEST_F(MemberBudgetTest, OneMegabyteArchiveInflatingToOneGigabyteFailsAtOnce) {
  const std::string zeros(kChunk, '\0');
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kChunk);
  const uLong chunkCrc = crc;
  for (uint32_t i = 1; i < kChunks; ++i) crc = crc32_combine(crc, chunkCrc, kChunk);
  const std::string bytes = Archive("bomb.bin", ZeroBomb(), kChunks * kChunk, uint32_t(crc));
  ASSERT_LT(bytes.size(), 1100000u);
  WriteBytes(At("bomb.zip"), bytes);
  std::string report;
  ASSERT_EQ(Run("unzip -l " + Quote(At("bomb.zip")), &report), 0) << report;  // a real archive
  ASSERT_NE(report.find("1073741824"), std::string::npos) << report;

  xzFile zip;
  ASSERT_EQ(zip.OpenEntry(At("bomb.zip/bomb.bin").c_str(), "rb"), 1);
  char byte = 0;
  EXPECT_EQ(zip.ReadEntry(&byte, 1), kZipTooLarge);
  EXPECT_STREQ(zip.GetErrorText(), ZipReader::TooLargeText());
  zip.CloseArchive();

  // The whole-entry read through the data file, timed and measured in a child process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    CDataFile file;
    const int opened = file.Open(At("bomb.zip/bomb.bin").c_str(), CDataFile::kModeRead);
    const auto took = std::chrono::steady_clock::now() - start;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const bool fast = took < std::chrono::milliseconds(500);
    const bool small = after.ru_maxrss - before.ru_maxrss < 64 * 1024;  // KiB
    _exit(opened == 0 && fast && small ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "open failed slowly, used memory or succeeded";
}

// The budget bounds entries, not archives: an entry just within it reads whole.
TEST_F(MemberBudgetTest, EntriesWithinTheBudgetRead) {
  const uint64_t saved = MaxMemberBytes();
  SetMaxMemberBytes(4096);
  const std::string fits(4096, 'x');
  CDataFile writer;
  ASSERT_TRUE(writer.Open(At("h.zip/fits.txt").c_str(), CDataFile::kModeWrite));
  writer.Write(fits.data(), uint32_t(fits.size()));
  ASSERT_EQ(writer.Close(), 0);
  ASSERT_TRUE(writer.Open(At("h.zip/over.txt").c_str(), CDataFile::kModeWrite));
  writer.Write(fits.data(), uint32_t(fits.size()));
  writer.Write("!", 1);
  ASSERT_EQ(writer.Close(), 0);

  CDataFile reader;
  EXPECT_NE(reader.Open(At("h.zip/fits.txt").c_str(), CDataFile::kModeRead), 0);
  EXPECT_EQ(reader.GetSize(), 4096u);
  EXPECT_EQ(reader.Open(At("h.zip/over.txt").c_str(), CDataFile::kModeRead), 0);
  SetMaxMemberBytes(saved);
}

}  // namespace
