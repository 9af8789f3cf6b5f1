// How the program's streams reach the windows: the MAIN stream (document, view, main
// window, status window) and the FILE stream (status window while loading, scene tree,
// the document's path and the recent-file list).
#pragma once

#include <memory>
#include <string>

#include "app/main_host.h"
#include "scene/record_file/file_inp_host.h"

class ProgramHost final : public IMainHost, public IFileInpHost {
 public:
  bool AttachTable(CDskTbl* table) override;
  void RedrawView() override;
  bool PostExitCommand() override;
  bool ShowStatusText(const std::string& text) override;
  bool DescribeDisplay(std::string& description, int& width, int& height) override;

  std::unique_ptr<IFileStatusWindow> OpenStatusWindow(const std::string& text) override;
  void ClearSceneTree() override;
  void RegisterRecentFile(const std::string& file) override;
};
