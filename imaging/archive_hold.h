// Keeps one zip archive open while a load reads several of its members (the scene
// records, then the textures): the archive is opened and its directory read once, and
// every read through CDataFile or xzFile of a path that runs through it uses that open
// archive instead of opening the file again. Used on the one UI thread.
#pragma once

#include <memory>
#include <string>

class ZipDirectory;

class ArchiveHold {
 public:
  // Opens the archive at `archivePath` (a path as CDataFile takes it) and holds it until
  // destroyed; IsOpen tells whether it is a readable zip archive.
  explicit ArchiveHold(std::string archivePath);
  ~ArchiveHold();
  ArchiveHold(const ArchiveHold&) = delete;
  ArchiveHold& operator=(const ArchiveHold&) = delete;

  bool IsOpen() const { return directory_ != nullptr; }

  // For `path` that is a held archive, or runs through one ("house.vxq/tex.jpg",
  // "house.vxq\tex.jpg"): that archive's directory, with its path in `archive` and the
  // member name in `member` ("" for the archive itself). Null when no held archive fits.
  static std::shared_ptr<const ZipDirectory> Resolve(const std::string& path, std::string& archive,
                                                     std::string& member);
  // The archive at `archivePath` was replaced by a changed one: holds of it read it anew.
  static void Changed(const std::string& archivePath);

 private:
  void Open();

  std::string path_;
  std::shared_ptr<const ZipDirectory> directory_;
};
