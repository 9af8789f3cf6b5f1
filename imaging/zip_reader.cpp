#include "imaging/zip_reader.h"

#include <algorithm>

using zipfmt::CentralHeader;
using zipfmt::EndRecord;
using zipfmt::LocalHeader;

namespace {

// Compressed data is read in blocks of up to this size: few system calls per entry.
constexpr size_t kInputBuffer = 1 << 20;
// Deflate cannot expand data by more than this ratio (258 bytes from each 2 bits);
// a directory claiming more is damaged and is not allocated for.
constexpr uint64_t kMaxDeflateRatio = 1032;

// 512 MiB: several times the scene records of the largest scenes, and far below what
// a small archive of repeated bytes can claim (deflate reaches 1032:1).
uint64_t g_maxMemberBytes = uint64_t{512} << 20;

}  // namespace

uint64_t MaxMemberBytes() { return g_maxMemberBytes; }

void SetMaxMemberBytes(uint64_t bytes) { g_maxMemberBytes = bytes; }

const char* ZipReader::TooLargeText() {
  return "archive entry larger than the memory allowed for one entry";
}

ZipReader::~ZipReader() { CloseEntry(); }

bool ZipReader::Open(FILE* stream, bool owned) {
  CloseEntry();
  directory_ = ZipDirectory::Read(stream, owned);
  return directory_ != nullptr;
}

void ZipReader::Attach(std::shared_ptr<const ZipDirectory> directory) {
  CloseEntry();
  directory_ = std::move(directory);
}

int32_t ZipReader::Fail(int32_t code) {
  CloseEntry();
  return code;
}

int32_t ZipReader::OpenEntry(int index) {
  CloseEntry();
  if (!directory_ || index < 0 || size_t(index) >= Entries().size()) return kZipDamaged;
  current_ = Entries()[size_t(index)].header;
  const uint64_t localPosition = DataOffset() + current_.localOffset;
  uint8_t raw[LocalHeader::kSize];
  if (!directory_->ReadAt(localPosition, raw, sizeof raw)) return kZipDamaged;
  LocalHeader local;
  if (!zipfmt::Decode(raw, local)) return kZipDamaged;
  if (current_.method != zipfmt::kMethodStored && current_.method != zipfmt::kMethodDeflated)
    return kZipDamaged;
  if (local.method != current_.method || local.nameLength != current_.nameLength)
    return kZipDamaged;
  if (current_.flags & zipfmt::kFlagEncrypted) return kZipDamaged;
  if (!(local.flags & zipfmt::kFlagDataDescriptor) &&
      (local.crc != current_.crc || local.compressedSize != current_.compressedSize ||
       local.uncompressedSize != current_.uncompressedSize))
    return kZipDamaged;

  // The sizes come from outside: the data must lie within the file before the
  // directory, and the claimed uncompressed size must be reachable from it.
  dataPosition_ = localPosition + LocalHeader::kSize + local.nameLength + local.extraLength;
  if (dataPosition_ + current_.compressedSize > DirectoryPosition()) return kZipDamaged;
  if (current_.method == zipfmt::kMethodStored &&
      current_.compressedSize != current_.uncompressedSize)
    return kZipDamaged;
  if (current_.method == zipfmt::kMethodDeflated &&
      current_.uncompressedSize > uint64_t(current_.compressedSize) * kMaxDeflateRatio)
    return kZipDamaged;
  if (current_.uncompressedSize > MaxMemberBytes()) return kZipTooLarge;

  if (current_.method == zipfmt::kMethodDeflated) {
    inflate_ = z_stream{};
    if (inflateInit2(&inflate_, -MAX_WBITS) != Z_OK) return kZipDamaged;
    inflating_ = true;
    // Not cleared: every byte is read from the file before it is used.
    inputSize_ = uint32_t(std::min<size_t>(kInputBuffer, std::max<size_t>(current_.compressedSize, 1)));
    input_.reset(new uint8_t[inputSize_]);
  }
  compressedLeft_ = current_.compressedSize;
  uncompressedLeft_ = current_.uncompressedSize;
  crc_ = crc32(0, nullptr, 0);
  open_ = true;
  return 1;
}

int32_t ZipReader::Read(void* dst, uint32_t n) {
  if (!open_) return 0;
  n = std::min(n, uncompressedLeft_);
  if (n > uint32_t(INT32_MAX)) n = uint32_t(INT32_MAX);
  if (n == 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  uint32_t produced = 0;
  if (!inflating_) {
    if (!directory_->ReadAt(dataPosition_, out, n)) return Fail(kZipReadFailed);
    dataPosition_ += n;
    compressedLeft_ -= n;
    produced = n;
  } else {
    inflate_.next_out = out;
    inflate_.avail_out = n;
    while (inflate_.avail_out > 0) {
      if (inflate_.avail_in == 0) {
        if (compressedLeft_ == 0) return Fail(kZipDamaged);
        const uint32_t chunk = std::min<uint32_t>(compressedLeft_, inputSize_);
        if (!directory_->ReadAt(dataPosition_, input_.get(), chunk)) return Fail(kZipReadFailed);
        dataPosition_ += chunk;
        compressedLeft_ -= chunk;
        inflate_.next_in = input_.get();
        inflate_.avail_in = chunk;
      }
      const int rc = inflate(&inflate_, Z_SYNC_FLUSH);
      if (rc == Z_STREAM_END && inflate_.avail_out > 0) return Fail(kZipDamaged);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return Fail(kZipDamaged);
      if (rc == Z_BUF_ERROR && inflate_.avail_in > 0) return Fail(kZipDamaged);
    }
    produced = n;
  }
  crc_ = crc32(crc_, out, produced);
  uncompressedLeft_ -= produced;
  if (uncompressedLeft_ == 0 && crc_ != current_.crc) return Fail(kZipCrcMismatch);
  return int32_t(produced);
}

void ZipReader::CloseEntry() {
  if (inflating_) inflateEnd(&inflate_);
  inflating_ = false;
  open_ = false;
  input_.reset();
  inputSize_ = 0;
}
