// Access to single entries of zip archives by paths that run through the archive file
// ("scenes/house.zip/main.xql"): reading, writing and removing entries.
//
// A change to an archive (an entry written, from OpenEntry to CloseArchive, or one
// RemoveEntry) builds the changed archive as a new file beside the old one: the members
// that stay are copied as stored, the new entry follows, then the directory. The new
// file replaces the old one only once every byte of it is written and synced; until
// then, and whenever a step fails, the old archive stays as it was.
#pragma once

#include <cstdint>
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

  // Opens an archive. A mode with 'w' or '+' wants writing: an existing archive may
  // then be changed, a missing one is created (it appears on disk only when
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
  // Removes the entry of an existing archive that a lookup of `name` finds. Returns 1
  // or 0; on 0 the archive is as it was.
  int RemoveEntry(const char* name);
  // Finishes an entry being written, writes the directory and puts the changed archive
  // in the old one's place; closes the archive. Returns 1, or 0 when something written
  // could not be stored; the archive then keeps its old contents. The object can be
  // opened again afterwards.
  int CloseArchive();

  const char* GetErrorText() const { return errorText_.c_str(); }

 private:
  int SetError(const char* text, int result);
  // Starts the changed archive: creates the new file and copies into it the members of
  // the old one that no entry named `dropped` (looked up as names are) refers to, or
  // all but entry `droppedIndex`. Returns 1, or 0 with the reason in the error text.
  int BeginChange(const std::string& dropped, int droppedIndex);
  void Release();

  std::unique_ptr<ZipReader> reader_;  // the existing archive, only ever read
  std::unique_ptr<ZipWriter> writer_;
  // The central headers of the members copied from the old archive, written again
  // before the new entry's.
  std::vector<uint8_t> keptDirectory_;
  int32_t entryError_ = 0;
  bool writing_ = false;  // opened with a mode that allows changes
  std::string errorText_;
  std::string archivePath_;
  std::unique_ptr<ReplacingFile> newArchive_;
};
