/*
 * Writes deflated entries to a caller's seekable stream and finishes the archive with its
 * directory. StartEntry writes a local header with zero CRC and sizes, WriteEntry compresses data
 * behind it, and FinishEntry seeks back to fill in the real values and queues the central header
 * in memory. WriteDirectory then writes the old directory bytes, the queued headers and the end
 * record. One entry is open at a time, and a failed write sets failed_, which stops later writes.
 */
#include "imaging/zip_writer.h"

#include <ctime>
#include <limits>

using zipfmt::CentralHeader;
using zipfmt::EndRecord;
using zipfmt::LocalHeader;

namespace {
constexpr size_t kOutputBuffer = 16384;
constexpr int kMemoryLevel = 8;
constexpr uint64_t kMaxOffset = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kMaxEntries = std::numeric_limits<uint16_t>::max();
}  // namespace

void DosTimeNow(uint16_t& dosTime, uint16_t& dosDate) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Hours, minutes and two-second units are packed into 5, 6 and 5 bits: 13:45:30 gives 26624 +
  // 1440 + 15 = 28079.
  dosTime = uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  // tm_year counts from 1900 and DOS years from 1980, hence the 80; tm_mon starts at 0 and DOS
  // months at 1. 5 March 2024 gives 44 << 9 | 3 << 5 | 5 = 22629.
  dosDate = uint16_t(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

ZipWriter::ZipWriter(FILE* stream, uint32_t entryCount, uint64_t dataOffset)
    : stream_(stream), entryCount_(entryCount), dataOffset_(dataOffset) {}

// Releases only zlib's state; an entry still open is not finished, and the stream is not closed.
ZipWriter::~ZipWriter() {
  if (deflating_) deflateEnd(&deflate_);
}

bool ZipWriter::Fail() {
  failed_ = true;
  return false;
}

bool ZipWriter::Put(const void* data, size_t n) {
  if (failed_) return false;
  if (n > 0 && std::fwrite(data, 1, n, stream_) != n) failed_ = true;
  return !failed_;
}

// Turns the file position into the offset that headers store: with dataOffset_ 1000, position 1500
// is stored as 500. A position before dataOffset_ or an offset beyond 32 bits fails the writer.
bool ZipWriter::Position(uint64_t& stored) {
  const off_t at = ftello(stream_);
  if (at < 0 || uint64_t(at) < dataOffset_ || uint64_t(at) - dataOffset_ > kMaxOffset)
    return Fail();
  stored = uint64_t(at) - dataOffset_;
  return true;
}

bool ZipWriter::StartEntry(const std::string& name, uint16_t dosTime, uint16_t dosDate,
                           int level) {
  if (failed_ || entryOpen_ || name.size() > std::numeric_limits<uint16_t>::max()) return false;
  uint64_t offset = 0;
  if (!Position(offset)) return false;
  central_ = CentralHeader{};
  central_.method = zipfmt::kMethodDeflated;
  central_.dosTime = dosTime;
  central_.dosDate = dosDate;
  central_.nameLength = uint16_t(name.size());
  central_.localOffset = uint32_t(offset);
  name_ = name;

  // CRC and sizes stay 0 here because they are unknown until the data has been compressed.
  LocalHeader local;
  local.method = central_.method;
  local.dosTime = dosTime;
  local.dosDate = dosDate;
  local.nameLength = central_.nameLength;
  uint8_t raw[LocalHeader::kSize];
  zipfmt::Encode(local, raw);
  if (!Put(raw, sizeof raw) || !Put(name.data(), name.size())) return false;

  deflate_ = z_stream{};
  // Negative window bits select a raw deflate stream without zlib header and trailer, as zip
  // entries need.
  if (deflateInit2(&deflate_, level, Z_DEFLATED, -MAX_WBITS, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  deflating_ = true;
  output_.resize(kOutputBuffer);
  crc_ = crc32(0, nullptr, 0);
  entryOpen_ = true;
  return true;
}

bool ZipWriter::DeflateInto(int flush) {
  for (;;) {
    deflate_.next_out = output_.data();
    deflate_.avail_out = uInt(output_.size());
    const int rc = deflate(&deflate_, flush);
    if (rc == Z_STREAM_ERROR) return Fail();
    if (!Put(output_.data(), output_.size() - deflate_.avail_out)) return false;
    // When finishing, only Z_STREAM_END proves that all output has been written. Otherwise, space
    // left in the buffer means that deflate has used up its input. If the output exactly filled
    // the buffer, one more round runs; it may yield 0 bytes and Z_BUF_ERROR, which is harmless.
    if (flush == Z_FINISH ? rc == Z_STREAM_END : deflate_.avail_out != 0) return true;
  }
}

bool ZipWriter::WriteEntry(const void* src, uint32_t n) {
  if (!entryOpen_ || failed_) return false;
  if (n == 0) return true;
  crc_ = crc32(crc_, static_cast<const Bytef*>(src), n);
  deflate_.next_in = static_cast<Bytef*>(const_cast<void*>(src));
  deflate_.avail_in = n;
  return DeflateInto(Z_NO_FLUSH);
}

bool ZipWriter::FinishEntry() {
  if (!entryOpen_) return false;
  entryOpen_ = false;
  deflate_.next_in = nullptr;
  deflate_.avail_in = 0;
  const bool finished = DeflateInto(Z_FINISH);
  const uint64_t totalIn = deflate_.total_in;
  const uint64_t totalOut = deflate_.total_out;
  // Runs on failure too, and clearing deflating_ keeps the destructor from ending the stream a
  // second time.
  deflateEnd(&deflate_);
  deflating_ = false;
  if (!finished || totalIn > kMaxOffset || totalOut > kMaxOffset) return Fail();

  central_.crc = crc_;
  central_.compressedSize = uint32_t(totalOut);
  central_.uncompressedSize = uint32_t(totalIn);
  // Headers are queued already encoded, each as 46 fixed bytes plus its name, so WriteDirectory
  // can write them in one piece.
  const size_t at = newHeaders_.size();
  newHeaders_.resize(at + CentralHeader::kSize);
  zipfmt::Encode(central_, &newHeaders_[at]);
  newHeaders_.insert(newHeaders_.end(), name_.begin(), name_.end());

  // Put the final values into the local header, then return to the end of the data.
  const off_t end = ftello(stream_);
  uint8_t sizes[12];
  zipfmt::Put32(sizes, central_.crc);
  zipfmt::Put32(sizes + 4, central_.compressedSize);
  zipfmt::Put32(sizes + 8, central_.uncompressedSize);
  // The three values are adjacent in the local header, so one 12-byte write covers them. The seek
  // back to the end matters because the next entry or the directory starts at the current
  // position.
  if (end < 0 ||
      fseeko(stream_, off_t(dataOffset_ + central_.localOffset + LocalHeader::kCrcAt),
             SEEK_SET) != 0 ||
      !Put(sizes, sizeof sizes) || fseeko(stream_, end, SEEK_SET) != 0)
    return Fail();
  ++entryCount_;
  return true;
}

bool ZipWriter::WriteDirectory(const std::vector<uint8_t>& oldDirectory) {
  // An open entry must be finished before the position is taken: finishing adds compressed bytes
  // to the file and a header to newHeaders_, which changes both the directory's offset and its
  // size.
  if (entryOpen_ && !FinishEntry()) return false;
  uint64_t directoryOffset = 0;
  if (!Position(directoryOffset)) return false;
  const uint64_t directorySize = uint64_t(oldDirectory.size()) + newHeaders_.size();
  if (entryCount_ > kMaxEntries || directoryOffset + directorySize > kMaxOffset)
    return Fail();
  EndRecord end;
  end.entriesOnDisk = uint16_t(entryCount_);
  end.entriesTotal = uint16_t(entryCount_);
  end.directorySize = uint32_t(directorySize);
  end.directoryOffset = uint32_t(directoryOffset);
  uint8_t raw[EndRecord::kSize];
  zipfmt::Encode(end, raw);
  // The old headers are written unchanged before the new ones, and the end record comes last. The
  // flush makes errors in still-buffered data show up in the result.
  return Put(oldDirectory.data(), oldDirectory.size()) &&
         Put(newHeaders_.data(), newHeaders_.size()) && Put(raw, sizeof raw) &&
         std::fflush(stream_) == 0;
}
