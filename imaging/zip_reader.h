// Reading side of a zip archive: finds the end record, holds the checked central
// directory and inflates one entry at a time. Used by xzFile.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/zip_format.h"

// Negative results of ZipReader::Read and xzFile::ReadEntry.
enum ZipReadError : int32_t {
  kZipReadFailed = -1,   // the archive file could not be read
  kZipDamaged = -103,    // headers or compressed data are inconsistent
  kZipCrcMismatch = -105, // the data does not match its CRC-32: damaged data
  kZipTooLarge = -106    // the entry is larger than MaxMemberBytes() allows
};

// The most bytes one entry may inflate to: entries are read whole into memory, so an
// archive from outside must not make that memory (and the time to fill it) unbounded.
// The claimed size is checked before anything is allocated or inflated.
uint64_t MaxMemberBytes();
void SetMaxMemberBytes(uint64_t bytes);

class ZipReader {
 public:
  // One central directory entry with its decoded name.
  struct Entry {
    zipfmt::CentralHeader header;
    std::string name;
    uint32_t position = 0;  // offset of the central header within the directory
  };

  ZipReader() = default;
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Reads the archive's directory from a stream the caller keeps open. Returns false
  // when the stream holds no readable single-disk zip archive.
  bool Open(FILE* stream);

  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<uint8_t>& DirectoryBytes() const { return directory_; }
  const zipfmt::EndRecord& End() const { return end_; }
  uint64_t FileSize() const { return fileSize_; }
  uint64_t EndRecordPosition() const { return endPosition_; }
  // Bytes before the archive's own data (a stub in front of it); stored offsets are
  // relative to this.
  uint64_t DataOffset() const { return dataOffset_; }
  uint64_t DirectoryPosition() const { return dataOffset_ + end_.directoryOffset; }

  // Index of the first entry whose name equals `name` ignoring the case of a-z, with
  // '/' and '\' taken as the same separator; -1 when there is none. Names that would
  // escape a folder are never found.
  int Find(const std::string& name) const;
  // `name` as lookups compare it: a-z for A-Z, '/' for '\'.
  static std::string FoldedName(const std::string& name);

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
  bool FindEndRecord();
  bool ReadAt(uint64_t position, void* dst, size_t n);
  int32_t Fail(int32_t code);

  FILE* stream_ = nullptr;
  uint64_t fileSize_ = 0;
  uint64_t endPosition_ = 0;
  uint64_t dataOffset_ = 0;
  zipfmt::EndRecord end_;
  std::vector<uint8_t> directory_;
  std::vector<Entry> entries_;

  // The entry opened for reading.
  bool open_ = false;
  bool inflating_ = false;
  zipfmt::CentralHeader current_;
  z_stream inflate_{};
  std::vector<uint8_t> input_;
  uint64_t dataPosition_ = 0;
  uint32_t compressedLeft_ = 0;
  uint32_t uncompressedLeft_ = 0;
  uint32_t crc_ = 0;
};
