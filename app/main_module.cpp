#include "app/main_module.h"

#include <cstdio>
#include <cstring>

#include "app/main_host.h"
#include "base/settings.h"
#include "app/system_description.h"
#include "base/trace.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "scene/importer/imp_vxq.h"
#include "vxq/bus_manager.h"

CMainModule::CMainModule(const CImpVXQ* importer, IMainHost* host, bool batch)
    : importer_(importer), host_(host), batch_(batch) {}

CMainModule::~CMainModule() { CImpVXQ::ReleaseTable(keptTable_); }

int CMainModule::onMessage() {
  ++deliveredCount_;
  const MessagePath* path = manager->path;
  if (!path || name != path->get(0, MessagePath::kAbsolute)) return 0;
  const std::string command = path->get(1, MessagePath::kAbsolute);
  const std::string detail = path->get(2, MessagePath::kAbsolute);

  if (command == "TRACE") {
    g_traceLevel = manager->getInt();
    if (g_traceLevel != 0) TraceSystemDescription(host_);
  } else if (command == "EXIT") {
    Exit();
  } else if (command == "ATTACH") {
    Attach();
  } else if (command == "MOUSE" && detail == "DOWN") {
    if (host_) host_->RedrawView();
  } else if (command == "SHOW" && detail == "STATUS") {
    ShowStatus();
  } else if (command == "SHOW" && detail == "WINDOW") {
    manager->getString();
    if (host_) host_->RedrawView();
  }
  return 0;
}

int CMainModule::onCycle() {
  if (state == 0 && netEnable) {
    manager->writePath(":NET.CFG.OPEN");
    manager->putString("");
  }
  state = 1;
  return 0;
}

// ":MAIN.EXIT" i32 wait in ms, then optionally i32 exit status (0 when absent). The wait
// leaves the last status text on screen for the user to read; a batch run has written it
// to the terminal already, so it ends at once.
void CMainModule::Exit() {
  const std::int32_t waitMs = manager->getInt();
  const std::int32_t status = manager->getInt();
  if (waitMs > 0 && !batch_) SleepMs(static_cast<std::uint32_t>(waitMs));
  if (host_ && host_->PostExitCommand()) return;
  // Without a main window the message loop is ended directly; its WM_QUIT carries the
  // exit status of the run.
  if (batch_) PostQuitMessage(status);
}

// A table reaches the document; without one the newest is kept (and the one kept before
// released) so no announced table is lost. Only a table the program's importer announced
// is taken: the message may have been replayed from a file, whose bytes are no pointer.
void CMainModule::Attach() {
  CDskTbl* table = BusGetPointer<CDskTbl>(*manager);
  if (!table || !importer_ || table != importer_->Table() || importer_->Building()) return;
  if (host_ && host_->AttachTable(table)) return;
  if (table == keptTable_) return;
  CImpVXQ::ReleaseTable(keptTable_);
  keptTable_ = table;
}

void CMainModule::ShowStatus() {
  const std::string text = manager->getString();
  if (host_ && host_->ShowStatusText(text)) return;
  if (!batch_) return;
  // A batch run has no window to show it: the text is the run's report.
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  TraceMessage("Status: %s\n", text.c_str());
}
