// Recording: writing the messages sent to the FILE stream as scene records.
#include <algorithm>
#include <string>

#include "base/trace.h"
#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "scene/record_file/file_inp.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"

// Opens the data file named by the bus string for writing, then turns each later message into a
// scene record until the file is closed. A failed write does not stop the recording: it sets
// writeFailed_, which CloseFile turns into a false result. recordedBase carries the context depth
// from one message to the next, so that a drop in depth can be written out.
std::int32_t CFileInp::StartRecording() {
  path = manager->getString();
  close();
  archive_.reset();  // a load still holding its archive is dropped
  mode = kIdle;

  file = std::make_unique<CDataFile>();
  if (!file->Open(path.c_str(), CDataFile::kModeWrite)) {
    close();
    ShowMessageBox(nullptr, "Can't make file " + AsciiUpperCase(path), "WARNING", MB_OK | MB_ICONWARNING);
    return BUS_E_WRITE;
  }
  buffer.assign(kInitialBufferSize, 0);
  writeFailed_ = false;
  mode = kRecording;
  recordedBase = 0;
  return BUS_OK;
}

void CFileInp::RecordMessage() {
  if (!file) return;
  const MessagePath& message = *manager->path;
  const std::int32_t base = message.resolve(0, MessagePath::kRelative);
  if (base < 0) return;
  // Leaving contexts since the last record is written as a record of dots.
  if (base < recordedBase) {
    // Going from recordedBase 5 to base 3 writes the tag ".." with no data.
    writeFailed_ |= !WriteSceneRecord(*file, std::string(recordedBase - base, '.'), nullptr, 0);
  }
  recordedBase = base;

  const std::string tag = message.get(base, MessagePath::kJoinedTail);
  const std::int32_t length = manager->getSize();
  TraceMessage("--- write %s (%d)\n", tag.c_str(), length);
  if (length > 0 && buffer.size() < static_cast<std::size_t>(length)) buffer.resize(length);
  if (length > 0) manager->read(buffer.data(), static_cast<std::uint32_t>(length));
  // A negative size is stored as length 0, so the record carries no data.
  writeFailed_ |= !WriteSceneRecord(*file, tag, buffer.data(), std::max(length, 0));
}

bool CFileInp::CloseFile() {
  if (!file) return true;
  const bool recording = mode == kRecording;
  // Close stands first in the condition so that it runs even after a failed write.
  const bool stored = file->Close() == 0 && !writeFailed_;
  if (recording && !stored) TraceMessage("CFileInp: can't store %s\n", file->GetPath());
  file.reset();
  writeFailed_ = false;
  return stored || !recording;
}
