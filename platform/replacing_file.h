// A file written beside its target and moved over the target only once it is complete,
// so a failed or interrupted save never destroys the old file.
//
// Where the file system allows, the file being written has no name at all (O_TMPFILE):
// a save that is killed leaves nothing behind. It gets a name (".target.XXXXXX") only
// at Commit, right before the rename. Elsewhere it is named like that from the start,
// and such files of ours that a killed save left are removed when the folder is next
// written, once they are a day old.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class ReplacingFile {
 public:
  explicit ReplacingFile(std::string target);
  ~ReplacingFile();  // an uncommitted temporary file is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file in the target's folder (the current folder for a bare
  // name). Returns false when it cannot be created.
  bool Open();
  FILE* Stream() const { return stream_; }
  // Flushes, syncs and closes the temporary file, gives it the target's permissions
  // (or the usual ones for a new file) and renames it over the target; the folder is
  // synced too. Returns false, leaving the target untouched, when any step or an
  // earlier write failed.
  bool Commit();
  // Drops the temporary file; the target stays as it was.
  void Abandon();

  // Writes `target` as the n bytes at `data` through a replacing file; false, the target
  // untouched, when that fails.
  static bool WriteWhole(const std::string& target, const void* data, std::size_t n);

  // Whether `name` (a file name without folder) has the form of a temporary file made
  // for the target named `targetName`: "." + targetName + "." + six letters or digits.
  static bool IsTemporaryNameFor(const std::string& name, const std::string& targetName);

 private:
  bool OpenUnnamed();
  bool OpenNamed();
  bool GiveName();

  std::string target_;
  std::string folder_;      // the target's folder with its closing '/', or ""
  std::string targetName_;  // the target's name without folder
  std::string temporary_;   // the temporary file's name while it has one
  FILE* stream_ = nullptr;
  bool unnamed_ = false;    // the stream's file has no name yet (O_TMPFILE)
};
