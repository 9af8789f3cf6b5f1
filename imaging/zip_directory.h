// The checked central directory of one zip archive file, read once, with an index of
// its entries by folded name. Immutable after reading, so several readers may share it
// (a load that reads many members of one archive opens it once).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "imaging/zip_format.h"

class ZipDirectory {
 public:
  // One central directory entry with its decoded name.
  struct Entry {
    zipfmt::CentralHeader header;
    std::string name;
    uint32_t position = 0;  // offset of the central header within the directory
  };

  // Reads the directory of the archive in `stream`. An `owned` stream is closed with the
  // directory (also when reading fails). Null when the stream holds no readable
  // single-disk zip archive.
  static std::shared_ptr<const ZipDirectory> Read(FILE* stream, bool owned);
  ~ZipDirectory();
  ZipDirectory(const ZipDirectory&) = delete;
  ZipDirectory& operator=(const ZipDirectory&) = delete;

  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<uint8_t>& DirectoryBytes() const { return directory_; }
  const zipfmt::EndRecord& End() const { return end_; }
  uint64_t FileSize() const { return fileSize_; }
  // Bytes before the archive's own data (a stub in front of it); stored offsets are
  // relative to this.
  uint64_t DataOffset() const { return dataOffset_; }
  uint64_t DirectoryPosition() const { return dataOffset_ + end_.directoryOffset; }
  FILE* Stream() const { return stream_; }

  // Index of the first entry whose name equals `name` ignoring the case of a-z, with
  // '/' and '\' taken as the same separator; -1 when there is none. Names that would
  // escape a folder are never found.
  int Find(const std::string& name) const;
  // `name` as lookups compare it: a-z for A-Z, '/' for '\'.
  static std::string FoldedName(const std::string& name);

  // Reads n bytes at `position` of the file; false when they are not all there.
  bool ReadAt(uint64_t position, void* dst, size_t n) const;

 private:
  ZipDirectory(FILE* stream, bool owned) : stream_(stream), owned_(owned) {}
  bool Load();
  bool FindEndRecord();

  FILE* stream_;
  bool owned_;
  uint64_t fileSize_ = 0;
  uint64_t endPosition_ = 0;
  uint64_t dataOffset_ = 0;
  zipfmt::EndRecord end_;
  std::vector<uint8_t> directory_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, int> index_;  // folded name -> first entry of that name
};
