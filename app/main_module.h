// The program's built-in bus stream "MAIN": lets streams and plug-ins reach the shell
// (trace level, end of the program, a freshly loaded scene table, status texts, view
// redraws) and asks for the network configuration on its first cycle.
//
// In a batch run (no windows) it also ends the run: ":MAIN.EXIT" posts WM_QUIT with the
// exit status it carries at once (its wait is for a window the user reads), status texts
// go to standard output, and a table announced without a document is kept here until the
// next one arrives or the stream goes.
#pragma once

#include <cstdint>
#include <string>

#include "vxq/bus_stream.h"

class CImpVXQ;
class IMainHost;
class CDskTbl;

class CMainModule final : public BusStream {
 public:
  // `importer` is the program's scene importer: only a table it announced is taken over.
  // `host` reaches the document, view and windows; null in a batch run.
  CMainModule(const CImpVXQ* importer, IMainHost* host, bool batch);
  // Releases the table kept in a batch run.
  ~CMainModule() override;

  int onMessage() override;
  int onCycle() override;

  // How many messages the bus has delivered (to every stream, so to this one too).
  std::uint32_t DeliveredCount() const { return deliveredCount_; }
  // The table announced last while no document took it; null when none.
  const CDskTbl* KeptTable() const { return keptTable_; }

  std::string name = "MAIN";
  std::int32_t state = 0;

 private:
  void Exit();
  void Attach();
  void ShowStatus();

  const CImpVXQ* importer_;
  IMainHost* host_;
  bool batch_;
  CDskTbl* keptTable_ = nullptr;
  std::uint32_t deliveredCount_ = 0;
};
