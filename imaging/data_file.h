// The one byte-stream handle through which readers and writers reach their data: a
// disk file, a block of memory, or one entry of a zip archive ("house.zip/main.xql").
#pragma once

#include <cstdint>

struct CDataFileBody;

class CDataFile {
 public:
  // Mode values: the low two bits select reading or writing; higher bits are kept.
  static constexpr uint32_t kModeRead = 0;
  static constexpr uint32_t kModeWrite = 1;
  static constexpr uint32_t kModeAccessMask = 3;
  // Growable memory buffers grow in whole steps of this many bytes.
  static constexpr uint32_t kGrowStep = 0x4000;

  // A closed handle remembering `path` (null counts as ""); Open or Reopen follows.
  explicit CDataFile(const char* path = "");
  // A memory file for reading over a caller's buffer, which is never freed or grown.
  CDataFile(uint8_t* data, uint32_t size);
  ~CDataFile();  // Close, including the write-back of an archive entry
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  // Opens `path` for reading (a disk file, or an archive entry inflated into memory)
  // or for writing (a disk file that replaces the old one at Close, or an archive
  // entry stored at Close). Returns nonzero on success, 0 on failure.
  int Open(const char* path, uint32_t mode);
  // With a path: Open(path, mode). A memory file is rewound for reading (mode 0; 0
  // when it holds no data) or started afresh, empty and growable (a write mode).
  int Reopen(uint32_t mode);

  // Bytes read, 0 at or past the end.
  uint32_t Read(void* dst, uint32_t n);
  // Bytes written; 0 when a memory file cannot hold them (no growing allowed, or no
  // memory), leaving it unchanged.
  uint32_t Write(const void* src, uint32_t n);
  // Moves to offset from the start (origin 0), the position (1) or the end (2);
  // returns the new position, or -1 leaving it unchanged for another origin or a
  // position outside 0..INT32_MAX. Memory positions may lie past the data; a write
  // there fills the gap with zero bytes.
  int32_t Seek(int32_t offset, int32_t origin);
  int32_t Tell() const;
  uint32_t GetSize() const;
  const char* GetPath() const;
  // The memory behind a memory file or archive entry; null for disk files.
  uint8_t* GetBuffer() const;
  // Nonzero when the last read-mode Open found the path to be a zip archive itself.
  int32_t IsArchive() const;
  // Makes the memory buffer hold at least n bytes (whole grow steps). Returns false
  // when memory runs out; the buffer is then unchanged.
  bool Reserve(uint32_t n);
  // Stores a pending archive entry or moves a written disk file over its target, then
  // releases everything. Returns 0, or -1 when the data could not be stored (the old
  // file or archive is then left as it was).
  int Close();
  // Closes a disk file being written without moving it over its target, which stays as
  // it was; anything else is closed as Close does.
  void Abandon();
  void Flush();

 private:
  bool Grow(uint64_t needed);
  int OpenForWriting();
  int OpenForReading();

  CDataFileBody* body_;
};
