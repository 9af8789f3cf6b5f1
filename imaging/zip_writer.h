// Writing side of a zip archive: appends deflated entries at the stream's position and
// collects their central headers until the directory is written. Used by xzFile.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/zip_format.h"

// The local time now in the zip (DOS) form that entries carry.
void DosTimeNow(uint16_t& dosTime, uint16_t& dosDate);

class ZipWriter {
 public:
  // `stream` stays the caller's. `entryCount` counts the entries already in the
  // archive; `dataOffset` is subtracted from file positions to give stored offsets.
  ZipWriter(FILE* stream, uint32_t entryCount, uint64_t dataOffset);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts an entry at the stream's position: local header now, deflate at `level`.
  bool StartEntry(const std::string& name, uint16_t dosTime, uint16_t dosDate, int level);
  bool WriteEntry(const void* src, uint32_t n);
  // Ends the deflate stream and puts CRC-32 and sizes into both headers.
  bool FinishEntry();
  bool EntryOpen() const { return entryOpen_; }
  uint32_t EntryCount() const { return entryCount_; }

  // Writes `oldDirectory`, the new central headers and the end record at the stream's
  // position. Returns false when any write failed or a zip limit (4 GB, 65,535 entries)
  // would be exceeded; every earlier failure is remembered and reported here too.
  bool WriteDirectory(const std::vector<uint8_t>& oldDirectory);

 private:
  bool Fail();
  bool Put(const void* data, size_t n);
  bool Position(uint64_t& stored);
  bool DeflateInto(int flush);

  FILE* stream_;
  uint32_t entryCount_;
  uint64_t dataOffset_;
  bool failed_ = false;
  std::vector<uint8_t> newHeaders_;

  bool entryOpen_ = false;
  bool deflating_ = false;
  zipfmt::CentralHeader central_;
  std::string name_;
  z_stream deflate_{};
  std::vector<uint8_t> output_;
  uint32_t crc_ = 0;
};
