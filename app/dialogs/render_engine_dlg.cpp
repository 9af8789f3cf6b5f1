#include "app/dialogs/render_engine_dlg.h"

#include <utility>

#include "app/dialogs/dialog_resources.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "ui/data_exchange.h"
#include "ui/resources.h"

namespace {

constexpr unsigned kTemplate = 150;

}  // namespace

CRenderEngineDlg::CRenderEngineDlg(std::string storedFile, int forceChoice, CWnd* parent)
    : CRenderEngineDlg(ResourceScope(DialogResources()), std::move(storedFile), forceChoice, parent) {}

// The dialog takes its template from the resource file current while it is built: the
// dialogs' own, for that moment only.
CRenderEngineDlg::CRenderEngineDlg(const ResourceScope&, std::string storedFile, int forceChoice, CWnd* parent)
    : CDialog(kTemplate, parent), storedFile(std::move(storedFile)), forceChoice(forceChoice) {
  AddNotify(IDC_RENDER_ENGINES, CBN_SELCHANGE, [this] { OnSelChangeEngines(); });
  AddMessage(WM_DESTROY, [this](WPARAM wParam, LPARAM lParam) {
    engines_.clear();
    return DefWindowProc(WM_DESTROY, wParam, lParam);
  });
}

// The engines are read before a window is made: a choice that is already clear ends
// the dialog before it ever shows.
std::intptr_t CRenderEngineDlg::DoModal() {
  storedFile = ProfileGetString("Settings", "RenderEngine");
  // The program's folder is named in full, so the current folder never changes.
  engines_ = FindRenderEngines(ProgramFolder());
  bool exact = false;
  preselected_ = PreselectRenderEngine(engines_, storedFile, &exact);
  if (engines_.empty()) return IDCANCEL;
  ShowEngine(preselected_);
  if (forceChoice == 0 && (engines_.size() == 1 || exact)) {
    engines_.clear();
    return IDOK;
  }
  return CDialog::DoModal();
}

bool CRenderEngineDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  engineList_.ResetContent();
  for (const RenderEngineRecord& engine : engines_) engineList_.AddString(engine.title);
  engineList_.SetCurSel(preselected_);
  ShowEngine(preselected_);
  return true;
}

void CRenderEngineDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_RENDER_ENGINES, engineList_);
  if (dx->m_bSaveAndValidate) {
    // The texts only show the values, which follow the list's selection.
    title = engineList_.GetLBText(engineList_.GetCurSel());
    return;
  }
  DDX_Text(dx, IDC_RENDER_DESCRIPTION, description);
  DDX_Text(dx, IDC_RENDER_VERSION, version);
  DDX_Text(dx, IDC_RENDER_FILE, file);
}

// Takes the values of engine `index` and shows them when the window exists.
void CRenderEngineDlg::ShowEngine(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= engines_.size()) return;
  const RenderEngineRecord& engine = engines_[static_cast<std::size_t>(index)];
  title = engine.title;
  file = engine.file;
  description = engine.description;
  version = engine.version;
  if (GetSafeHwnd()) UpdateData(false);
}

void CRenderEngineDlg::OnSelChangeEngines() { ShowEngine(engineList_.GetCurSel()); }

bool ChooseStartupRenderEngine(std::string& title, std::string& file) {
  CRenderEngineDlg dialog(ProfileGetString("Settings", "RenderEngine"), 0);
  if (dialog.DoModal() != IDOK) return false;
  title = dialog.title;
  file = dialog.file;
  ProfileWriteString("Settings", "RenderEngine", file);
  return true;
}
