// Reading side of a zip archive: the archive's directory (read here or shared with other
// readers) and one entry at a time, checked and inflated. Used by xzFile.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imaging/zip_directory.h"
#include "imaging/zip_format.h"

// Negative results of ZipReader::Read and xzFile::ReadEntry.
enum ZipReadError : int32_t {
  kZipReadFailed = -1,    // the archive file could not be read
  kZipDamaged = -103,     // headers or compressed data are inconsistent
  kZipCrcMismatch = -105, // the data does not match its CRC-32: damaged data
  kZipTooLarge = -106     // the entry is larger than MaxMemberBytes() allows
};

// The most bytes one entry may inflate to: entries are read whole into memory, so an
// archive from outside must not make that memory (and the time to fill it) unbounded.
// The claimed size is checked before anything is allocated or inflated.
uint64_t MaxMemberBytes();
void SetMaxMemberBytes(uint64_t bytes);

class ZipReader {
 public:
  using Entry = ZipDirectory::Entry;

  ZipReader() = default;
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Reads the archive's directory from `stream`, which the caller keeps open unless it
  // is `owned` (then it is closed with the directory). Returns false when the stream
  // holds no readable single-disk zip archive.
  bool Open(FILE* stream, bool owned = false);
  // Reads through a directory that another reader already holds.
  void Attach(std::shared_ptr<const ZipDirectory> directory);
  const std::shared_ptr<const ZipDirectory>& Directory() const { return directory_; }

  const std::vector<Entry>& Entries() const { return directory_->Entries(); }
  const std::vector<uint8_t>& DirectoryBytes() const { return directory_->DirectoryBytes(); }
  const zipfmt::EndRecord& End() const { return directory_->End(); }
  uint64_t DataOffset() const { return directory_->DataOffset(); }
  uint64_t DirectoryPosition() const { return directory_->DirectoryPosition(); }
  FILE* Stream() const { return directory_->Stream(); }
  int Find(const std::string& name) const { return directory_->Find(name); }

  // The error text for kZipTooLarge.
  static const char* TooLargeText();

  // Makes entry `index` current for Read after checking its local header, its bounds
  // and MaxMemberBytes(). Returns 1, or a negative ZipReadError.
  int32_t OpenEntry(int index);
  uint32_t EntrySize() const { return open_ ? current_.uncompressedSize : 0; }
  // Reads up to n bytes of the current entry (0 at its end) or returns a negative
  // ZipReadError; a CRC-32 difference is reported when the last byte has been read.
  int32_t Read(void* dst, uint32_t n);
  void CloseEntry();

 private:
  int32_t Fail(int32_t code);

  std::shared_ptr<const ZipDirectory> directory_;

  // The entry opened for reading.
  bool open_ = false;
  bool inflating_ = false;
  zipfmt::CentralHeader current_;
  z_stream inflate_{};
  std::unique_ptr<uint8_t[]> input_;  // compressed data read ahead of inflate
  uint32_t inputSize_ = 0;
  uint64_t dataPosition_ = 0;
  uint32_t compressedLeft_ = 0;
  uint32_t uncompressedLeft_ = 0;
  uint32_t crc_ = 0;
};
