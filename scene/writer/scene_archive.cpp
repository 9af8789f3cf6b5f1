// Where the records and images of a written scene go: the caller's data file and the
// texture folder, or one new scene archive that replaces the old one whole.
#include <string>

#include "base/trace.h"
#include "imaging/data_file.h"
#include "imaging/new_archive.h"
#include "platform/path_names.h"
#include "scene/writer/scene_write_parts.h"
#include "scene/writer/scene_writer.h"

std::string g_textureFolder;

namespace {

constexpr const char* kRecordMember = "main.xql";
constexpr int kImageLevel = 0;  // JPEG and GIF data are compressed already

std::string WithoutTrailingSeparator(std::string path) {
  while (!path.empty() && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

// The archive a texture folder names ("house.vxq\" -> "house.vxq"), or "" for a plain folder.
std::string ArchiveOf(const std::string& folder) {
  const std::string path = WithoutTrailingSeparator(folder);
  return !path.empty() && !SplitPathName(path).extension.empty() ? path : std::string();
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  CDataFile file(path.c_str());
  const auto size = static_cast<std::uint32_t>(bytes.size());
  const bool written = file.Open(path.c_str(), CDataFile::kModeWrite) && file.Write(bytes.data(), size) == size;
  const bool closed = file.Close() == 0;
  if (!(written && closed)) TraceMessage("WriteSceneRecords: cannot write %s\n", path.c_str());
  return written && closed;
}

// The folder part of a path, with its closing separator ("" for a bare name).
std::string FolderPart(const std::string& path) { return std::string(SplitPathName(path).folder); }

bool StoreImages(const std::vector<SceneImage>& images) {
  if (g_textureFolder.empty()) return true;
  const std::string archive = ArchiveOf(g_textureFolder);
  std::string folder = g_textureFolder;
  if (!IsPathSeparator(folder.back())) folder += '/';
  bool ok = true;
  for (const SceneImage& image : images) {
    const std::string path = archive.empty() ? folder + image.name
                             : image.besideArchive ? FolderPart(archive) + image.name
                                                   : archive + "/" + image.name;
    ok = WriteWholeFile(path, image.bytes) && ok;
  }
  return ok;
}

}  // namespace

int WriteSceneRecords(CDataFile* file, CDskTbl* table) {
  if (!file || !table) return 0;
  const std::string archive = ArchiveOf(g_textureFolder);
  const std::string scene(SplitPathName(archive.empty() ? std::string(file->GetPath()) : archive).name);
  std::vector<SceneImage> images;
  const bool records = WriteSceneTo(*file, *table, scene, images);
  const bool stored = StoreImages(images);
  return records && stored ? 1 : 0;
}

int SaveSceneArchive(CDskTbl& table, const char* path) {
  const std::string target = path ? path : "";
  if (target.empty()) return 0;
  g_textureFolder = target + "\\";
  CDataFile records("");
  if (!records.Reopen(CDataFile::kModeWrite)) return 0;
  std::vector<SceneImage> images;
  if (!WriteSceneTo(records, table, SplitPathName(target).name, images)) return 0;

  // The background picture lies beside the archive.
  for (const SceneImage& image : images) {
    if (image.besideArchive && !WriteWholeFile(FolderPart(target) + image.name, image.bytes)) return 0;
  }
  NewArchive archive(target);
  bool ok = archive.Open() && archive.Add(kRecordMember, records.GetBuffer(), records.GetSize());
  for (const SceneImage& image : images) {
    if (!image.besideArchive) ok = ok && archive.Add(image.name, image.bytes.data(), static_cast<std::uint32_t>(image.bytes.size()), kImageLevel);
  }
  if (!ok || !archive.Commit()) {
    TraceMessage("SaveSceneArchive: %s not saved, the old file stays\n", target.c_str());
    return 0;
  }
  return 1;
}
