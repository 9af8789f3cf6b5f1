/*
 * Dispatches the messages addressed to this stream and carries out its closing and registering
 * commands. Loading and recording are started from here and share one file, one buffer and the
 * mode. The reset in close() serves the destructor, the commands and the end of a replay alike.
 */
#include "scene/record_file/file_inp.h"

#include <string>
#include <vector>

#include "base/trace.h"
#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "scene/record_file/file_inp_register.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"

CFileInp::CFileInp(IFileInpHost* host) : host_(host) {}

CFileInp::~CFileInp() { close(); }

int CFileInp::init(const char* /*name*/, HWND /*owner*/) {
  return manager ? 0 : -1;
}

// Leaves mode, splash and archive_ alone: a finished replay also ends here, and the archive must
// stay open for the textures. The pending flags go with the file, or the next load would post a
// stale record.
int CFileInp::close() {
  CloseFile();
  buffer.clear();
  buffer.shrink_to_fit();
  recordPending_ = false;
  endPending_ = false;
  endDamaged_ = false;
  return 0;
}

int CFileInp::onMessage() {
  const MessagePath& message = *manager->path;
  if (name != message.get(0, MessagePath::kAbsolute)) return 0;
  const std::string command = message.get(1, MessagePath::kAbsolute);
  if (command == "SAVE") return StartRecording();
  if (command == "CLOSE") {
    CloseCommand();
    return 0;
  }
  if (command == "REGISTER") {
    RegisterCommand();
    return 0;
  }
  // A bare "FILE" only enters the context; it carries nothing to record.
  if (mode == kRecording) {
    if (!command.empty()) RecordMessage();
    return 0;
  }
  if (command == "LOAD") return StartLoad(false);
  if (command == "MERGE") return StartLoad(true);
  return 0;
}

void CFileInp::CloseCommand() {
  splash.reset();
  // Called ahead of close(), which discards the result.
  const bool stored = CloseFile();
  close();
  archive_.reset();
  mode = kIdle;
  manager->writePath(":MAIN.FILE.CLOSE");
  manager->putString(path.c_str());
  if (!stored) {
    ShowMessageBox(nullptr, "Can't make file " + AsciiUpperCase(path), "WARNING", MB_OK | MB_ICONWARNING);
  }
}

void CFileInp::RegisterCommand() {
  const std::string registered = manager->getString();
  if (registered.empty()) return;
  if (host_) host_->RegisterRecentFile(registered);

  std::vector<std::string> items;
  while (items.size() < static_cast<std::size_t>(kMaxRegisterStrings)) {
    std::string item = manager->getString();
    if (item.empty()) break;
    items.push_back(std::move(item));
  }
  // Reads one more string only when the list is full: of 101 strings, 100 are stored and the loss
  // is traced.
  if (items.size() == static_cast<std::size_t>(kMaxRegisterStrings) && *manager->getString() != '\0') {
    TraceMessage("CFileInp: %s registers more than %d strings, the rest is dropped\n",
                 registered.c_str(), kMaxRegisterStrings);
  }
  if (!StoreRecentFileData(registered, JoinRecentFileData(items))) {
    TraceMessage("CFileInp: can't write the recent file data of %s\n", registered.c_str());
  }
}
