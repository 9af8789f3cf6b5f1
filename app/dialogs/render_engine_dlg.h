// The render-engine choice (dialog 150 "Choose Render Engine"): lists the render
// plug-ins beside the program and lets the user pick one. Runs modally on the caller's
// stack; after IDOK, `title` and `file` name the chosen engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs/render_engine_list.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"

class ResourceScope;

// Control ids of dialog 150.
constexpr int IDC_RENDER_ENGINES = 1109;
constexpr int IDC_RENDER_DESCRIPTION = 1110;
constexpr int IDC_RENDER_FILE = 1111;
constexpr int IDC_RENDER_VERSION = 1112;

class CRenderEngineDlg : public CDialog {
 public:
  // `forceChoice` 1: the user always chooses, even when the choice is clear.
  CRenderEngineDlg(std::string storedFile, int forceChoice, CWnd* parent = nullptr);

  // IDCANCEL when no engine is listed; IDOK at once, without a window, when
  // `forceChoice` is 0 and only one engine is listed or the stored file was found;
  // else the user's answer (-1 when the dialog could not be shown).
  std::intptr_t DoModal() override;

  // The engine file the profile remembers ("Settings"/"RenderEngine").
  std::string storedFile;
  int forceChoice;
  // The chosen engine's values, as the controls show them (the title is the list's text).
  std::string description;
  std::string version;
  std::string title;
  std::string file;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CRenderEngineDlg(const ResourceScope& resources, std::string storedFile, int forceChoice, CWnd* parent);
  void ShowEngine(int index);
  void OnSelChangeEngines();

  CComboBox engineList_;
  // The engines found, alive while the dialog is.
  std::vector<RenderEngineRecord> engines_;
  int preselected_ = -1;
};

// Start-up's choice: runs the dialog without a forced choice on the engine the profile
// remembers and, after IDOK, remembers the chosen file there. False when it ended with
// Cancel (no engine found); `title` and `file` name the engine after true.
bool ChooseStartupRenderEngine(std::string& title, std::string& file);
