// The AVI file layer's byte source and sink over the image's data file, so clips are
// read from and written to disk files, memory files and archive entries alike.
#pragma once

#include "platform/avi/avi_io.h"

class CDataFile;

class AviDataFileSource : public AviByteSource {
 public:
  explicit AviDataFileSource(CDataFile* file) : file_(file) {}
  uint64_t Size() override;
  bool ReadAt(uint64_t offset, void* dst, size_t n) override;

 private:
  CDataFile* file_;
};

class AviDataFileSink : public AviByteSink {
 public:
  explicit AviDataFileSink(CDataFile* file) : file_(file) {}
  bool WriteAt(uint64_t offset, const void* src, size_t n) override;

 private:
  CDataFile* file_;
};
