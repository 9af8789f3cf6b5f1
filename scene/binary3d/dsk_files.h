// The byte streams a scene table is written to and read from in the binary 3D file: a
// disk file, one member of a zip archive, a growable block of memory, and a counter that
// only adds up what it is given. Records are a u16 code and a u32 length (little-endian,
// six bytes), then the body.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/data_file.h"

class CDskFileBase {
 public:
  virtual ~CDskFileBase() = default;
  // Bytes read; fewer at the end of the stream.
  virtual std::uint32_t Read(void* dst, std::uint32_t n) = 0;
  // Whether all n bytes were taken.
  virtual bool Write(const void* src, std::uint32_t n) = 0;
  // Bytes left to read, for bounding a length before allocating.
  virtual std::uint64_t Remaining() const = 0;
};

// A stream in memory (CDataFile), read from a caller's block or written growable.
class CDskMemoryFile : public CDskFileBase {
 public:
  CDskMemoryFile();                                           // empty, for writing
  CDskMemoryFile(const std::uint8_t* data, std::uint32_t n);  // reads the caller's bytes
  std::uint32_t Read(void* dst, std::uint32_t n) override;
  bool Write(const void* src, std::uint32_t n) override;
  std::uint64_t Remaining() const override;
  bool Reserve(std::uint32_t n) { return file_.Reserve(n); }
  const std::uint8_t* Data() const { return file_.GetBuffer(); }
  std::uint32_t Size() const { return file_.GetSize(); }

 private:
  CDataFile file_;
};

// A disk file (or, as CDataFile resolves paths, an archive member) holding the record
// stream; written bytes collect in memory.
class CDskFile : public CDskFileBase {
 public:
  virtual int OpenRead(const char* path);
  // A stream in memory, stored by the save together with the texture members in one new
  // archive that replaces the old file only once it is complete.
  virtual int OpenWrite(const char* path);
  std::uint32_t Read(void* dst, std::uint32_t n) override;
  bool Write(const void* src, std::uint32_t n) override;
  std::uint64_t Remaining() const override;
  const std::uint8_t* Data() const { return file_ ? file_->GetBuffer() : nullptr; }
  std::uint32_t Size() const { return file_ ? file_->GetSize() : 0; }
  void Close() { file_.reset(); }

 protected:
  std::unique_ptr<CDataFile> file_;
};

// The ".3d" member of a scene's zip archive: reading opens "path/.3d", or the path itself
// when that is no archive holding one.
class CDskArchiveFile : public CDskFile {
 public:
  int OpenRead(const char* path) override;
  bool Reserve(std::uint32_t n) { return file_ && file_->Reserve(n); }
};

// Takes every write and only counts its bytes.
class CDskCountFile : public CDskFileBase {
 public:
  std::uint32_t Read(void*, std::uint32_t) override { return 0; }
  bool Write(const void*, std::uint32_t n) override {
    bytes += n;
    return true;
  }
  std::uint64_t Remaining() const override { return 0; }
  std::uint64_t bytes = 0;
};

// Record codes of the binary 3D file.
namespace dskrecord {
constexpr std::uint16_t banner = 1;
constexpr std::uint16_t slots = 2;
constexpr std::uint16_t oldEnvironment = 75;
constexpr std::uint16_t descriptor = 100;
constexpr std::uint16_t data = 1000;
constexpr std::uint16_t end = 0xFFFF;
}  // namespace dskrecord

struct DskRecordHead {
  std::uint16_t code;
  std::uint32_t length;
};

// Writes the six-byte head, then `length` bytes of `data` when data is given.
bool WriteRecord(CDskFileBase& file, std::uint16_t code, const void* data, std::uint32_t length);
// Reads a record head; false at the end of the stream.
bool ReadRecordHead(CDskFileBase& file, DskRecordHead& head);
// Reads and drops n bytes; false when the stream ends first.
bool SkipBytes(CDskFileBase& file, std::uint64_t n);
