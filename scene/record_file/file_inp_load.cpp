// Loading: opening a scene file or archive and replaying its records onto the bus.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/trace.h"
#include "platform/app_identity.h"
#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "platform/path_names.h"
#include "scene/record_file/file_inp.h"
#include "scene/table/doc_paths.h"
#include "scene/table/view_layouts.h"
#include "settings/settings_reader.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"

namespace {

// The record file inside a scene archive.
constexpr const char* kArchiveRecordFile = "main.xql";

}  // namespace

std::int32_t CFileInp::StartLoad(bool merge) {
  std::string requested = manager->getString();
  const std::string target = manager->getString();
  client = target.empty() ? ":DATA" : target;
  TraceMessage("CFileInp: file %s  client=%s\n", requested.c_str(), client.c_str());

  // Paths from the command line, settings and scenes may use '\' as well as '/'.
  if (SplitPathName(requested).extension.empty()) requested += ".vxq";
  const PathNameParts parts = SplitPathName(requested);
  close();
  mode = kIdle;
  path = requested;
  extension = AsciiUpperCase(std::string(parts.extension));
  g_docFolder = parts.folder;
  g_docFileName = std::string(parts.name) + std::string(parts.extension);

  if (const std::int32_t status = OpenSceneFile(); status != BUS_OK) return status;
  PrepareScene();

  manager->writePath(client.c_str());
  manager->writePath("CFG");
  manager->putString(merge ? "MERGE" : "START");
  guard_.Reset(client);
  mode = kLoading;
  return BUS_OK;
}

std::int32_t CFileInp::OpenSceneFile() {
  archive_.reset();
  if (extension == ".VXQ" || extension == ".3D") {
    archive_ = std::make_unique<ArchiveHold>(path);
    if (!archive_->IsOpen()) archive_.reset();
  }
  file = std::make_unique<CDataFile>();
  bool opened = false;
  if (archive_) {
    // A scene archive: its record file, and later the textures, come from the archive
    // held open for the load.
    g_docFolder = path + "/";
    opened = file->Open((g_docFolder + kArchiveRecordFile).c_str(), CDataFile::kModeRead) != 0;
  } else {
    opened = file->Open(path.c_str(), CDataFile::kModeRead) != 0;
  }
  if (!opened) {
    archive_.reset();
    close();
    ShowMessageBox(nullptr, "Can't open file " + AsciiUpperCase(path), "WARNING", MB_OK | MB_ICONWARNING);
    return BUS_E_READ;
  }
  bytesLeft_ = file->GetSize();
  return BUS_OK;
}

void CFileInp::PrepareScene() {
  g_viewItems.clear();
  if (host_) host_->ClearSceneTree();
  ReadSettingsFile(path.c_str(), "ini", SettingsSource::kScene, manager);
  ReadSettingsFile(path.c_str(), "cfg", SettingsSource::kScene, manager);
  if (host_) splash = host_->OpenStatusWindow("Loading " + path + "...");
}

int CFileInp::onCycle() {
  if (mode != kLoading || (!file && !endPending_)) return 0;
  for (int handled = 0; file && handled < kRecordsPerCycle; ++handled) {
    if (!ReplayNextRecord()) break;
  }
  if (endPending_) FinishLoad();
  return 0;
}

bool CFileInp::ReplayNextRecord() {
  while (!recordPending_) {
    // Data that no message could carry is refused before it is read.
    switch (ReadSceneRecord(*file, bytesLeft_, static_cast<std::uint32_t>(manager->LargestMessage()), record_)) {
      case SceneRecordStatus::kEnd:
        EndReplay(false);
        return false;
      case SceneRecordStatus::kDamaged:
        EndReplay(true);
        return false;
      case SceneRecordStatus::kRecord:
        break;
    }
    if (guard_.Admit(record_.tag, record_.length == 0)) {
      recordPending_ = true;
    } else {
      TraceMessage("CFileInp: record %s skipped (%s)\n", record_.tag.c_str(), guard_.reason());
      return true;
    }
  }

  // A message must fit the ring whole: a payload that does not fit would be dropped and
  // the record would arrive empty, entering its path as a context.
  const auto tagLength = static_cast<std::uint32_t>(std::strlen(record_.tag.c_str()));
  const std::int64_t needed = manager->MessageCost(tagLength, static_cast<std::uint32_t>(record_.length));
  if (needed > manager->LargestMessage()) {
    EndReplay(true);
    return false;
  }
  if (needed > manager->freeSpace()) return false;

  manager->writePath(record_.tag.c_str());
  if (record_.length > 0) manager->write(record_.data.data(), static_cast<std::uint32_t>(record_.length));
  recordPending_ = false;
  return true;
}

void CFileInp::EndReplay(bool damaged) {
  file.reset();
  recordPending_ = false;
  endPending_ = true;
  endDamaged_ = damaged;
}

void CFileInp::FinishLoad() {
  // The end messages go out whole or wait for the next cycle.
  const std::int64_t needed = manager->MessageCost(static_cast<std::uint32_t>(client.size()), 0) +
                              manager->MessageCost(3, 7) + manager->MessageCost(1, 0);
  if (needed > manager->freeSpace()) return;
  const bool damaged = endDamaged_;
  const std::string failedTag = record_.tag.c_str();
  const std::int32_t failedLength = record_.length;
  close();
  manager->writePath(client.c_str());
  manager->writePath("CFG");
  manager->putString("FINISH");
  manager->writePath(".");
  if (damaged) {
    ShowMessageBox(nullptr,
                   "Invalid Input Data Format! tag " + failedTag + " size " + std::to_string(failedLength),
                   ApplicationTitle(), MB_OK | MB_ICONERROR);
  }
}
