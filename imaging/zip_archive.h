// Access to single entries of zip archives by paths that run through the archive file
// ("scenes/house.zip/main.xql"): reading, writing (appending) and removing entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class ReplacingFile;
class ZipReader;
class ZipWriter;

class xzFile {
 public:
  // OpenEntry for reading: the archive opened but holds no entry of that name.
  static constexpr int kNoSuchEntry = -1000;

  xzFile();
  ~xzFile();  // closes what is still open as CloseArchive does
  xzFile(const xzFile&) = delete;
  xzFile& operator=(const xzFile&) = delete;

  // Opens an archive. A mode with 'w' or '+' wants writing: an existing archive is
  // opened for appending, a missing one is created (it appears on disk only when
  // CloseArchive completes). Returns 1, or 0 with the reason in GetErrorText.
  int OpenArchive(const char* archivePath, const char* mode);
  // Opens the entry that `path` names inside its archive. Mode "w...": a new entry
  // replaces one of the same name (looked up without case); returns 1 or 0. Mode
  // "r...": returns 1, kNoSuchEntry when the archive has no such entry, 0 when the
  // archive does not open.
  int OpenEntry(const char* path, const char* mode);
  // Uncompressed size of the entry opened for reading; 0 without one.
  uint32_t GetEntrySize() const;
  // Inflates up to n bytes of the entry opened for reading: the byte count (0 at its
  // end), or a negative ZipReadError (kZipCrcMismatch for damaged data).
  int32_t ReadEntry(void* dst, uint32_t n);
  // Deflates n bytes into the entry opened for writing. Returns 1, or 0 on failure.
  int WriteEntry(const void* src, uint32_t n);
  // Removes an entry of an existing archive by writing a copy without it beside the
  // archive and renaming it over the archive once complete. Returns 1 or 0; on 0 the
  // archive is as it was.
  int RemoveEntry(const char* name);
  // Finishes an entry being written and writes the directory; closes the archive.
  // Returns 1, or 0 when something written could not be stored; the archive then keeps
  // its old contents. The object can be opened again afterwards.
  int CloseArchive();

  const char* GetErrorText() const { return errorText_.c_str(); }

 private:
  int SetError(const char* text, int result);
  bool RestoreOldArchive();
  void Release();

  std::unique_ptr<ZipReader> reader_;
  std::unique_ptr<ZipWriter> writer_;
  // The old central directory, written again after the new entries.
  std::vector<uint8_t> memorizedDirectory_;
  // The old end record and comment, to put back when appending fails.
  std::vector<uint8_t> memorizedTail_;
  int32_t entryError_ = 0;
  std::string errorText_;
  std::string archivePath_;
  FILE* stream_ = nullptr;
  std::unique_ptr<ReplacingFile> newArchive_;
};
