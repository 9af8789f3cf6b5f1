// The docking side of CFrameWnd: bars are panes of the toolkit's docking manager, the
// frame's client its centre; a saved layout is the manager's perspective text.
#include <algorithm>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "platform/profile.h"
#include "ui/frame_wnd.h"
#include "ui/text_codepage.h"
#include "ui/tool_bar.h"

namespace {

// Both keys live in the profile section the caller names. Layouts already saved under them are no
// longer found if either one changes.
constexpr const char* kLayoutKey = "Layout";
constexpr const char* kStatusKey = "StatusBar";
constexpr const char* kClientPane = "Client";

// Pairs a CBRS_ALIGN_* bit, the form bars and callers use, with the dock direction the manager
// stores in a pane.
struct Side {
  std::uint32_t align;
  int direction;
};

// In the order a bar without a side of its own takes the first it may.
constexpr Side kSides[] = {
    {CBRS_ALIGN_TOP, wxAUI_DOCK_TOP},
    {CBRS_ALIGN_BOTTOM, wxAUI_DOCK_BOTTOM},
    {CBRS_ALIGN_LEFT, wxAUI_DOCK_LEFT},
    {CBRS_ALIGN_RIGHT, wxAUI_DOCK_RIGHT},
};

}  // namespace

// A later call changes only the sides allowed from then on; the manager and the bars already
// docked stay as they are. The client has to exist by the first call, because only then is a child
// made the centre pane.
void CFrameWnd::EnableDocking(std::uint32_t sides) {
  m_dockSides = sides & CBRS_ALIGN_ANY;
  wxFrame* frame = GetWxFrame();
  if (!frame || m_docking) return;
  m_docking = std::make_unique<wxAuiManager>(frame, wxAUI_MGR_DEFAULT);
  // The client (view or splitter) fills what the bars leave.
  for (wxWindow* child : frame->GetChildren()) {
    if (child->IsTopLevel() || dynamic_cast<wxToolBar*>(child) ||
        dynamic_cast<wxStatusBar*>(child)) {
      continue;
    }
    m_docking->AddPane(child, wxAuiPaneInfo().Name(kClientPane).CenterPane());
    break;
  }
  m_docking->Update();
}

// The side must be allowed by the bar and by the frame. If the bar allows top and left and the
// frame left and bottom, only left remains: side 0 docks it left, while asking for top returns
// false before any pane is touched.
bool CFrameWnd::DockControlBar(CToolBar* bar, std::uint32_t side) {
  wxToolBar* tools = bar ? bar->GetToolBarCtrl() : nullptr;
  if (!m_docking || !tools) return false;
  const std::uint32_t allowed = bar->GetDockingSides() & m_dockSides;
  const Side* chosen = nullptr;
  for (const Side& candidate : kSides) {
    if ((allowed & candidate.align) && (side == 0 || (side & candidate.align))) {
      chosen = &candidate;
      break;
    }
  }
  if (!chosen) return false;
  // At the end of the side's first row.
  int position = 0;
  wxAuiPaneInfoArray& panes = m_docking->GetAllPanes();
  // The new position is one past the highest in use, so bars at 0 and 2 give 3. The bar's own pane
  // is left out, or docking it again on the same side would count itself.
  for (std::size_t i = 0; i < panes.GetCount(); ++i) {
    const wxAuiPaneInfo& pane = panes.Item(i);
    if (pane.window != tools && pane.IsToolbar() && pane.dock_direction == chosen->direction &&
        pane.dock_row == 0) {
      position = std::max(position, pane.dock_pos + 1);
    }
  }
  wxAuiPaneInfo& existing = m_docking->GetPane(tools);
  if (!existing.IsOk()) {
    // The pane's name is what a saved perspective is matched by when it is loaded, so a bar must
    // keep the same layout name from run to run.
    m_docking->AddPane(tools, wxAuiPaneInfo()
                                  .Name(bar->GetLayoutName())
                                  .Caption(WxFromAnsi(bar->GetWindowText()))
                                  .ToolbarPane()
                                  .TopDockable((allowed & CBRS_ALIGN_TOP) != 0)
                                  .BottomDockable((allowed & CBRS_ALIGN_BOTTOM) != 0)
                                  .LeftDockable((allowed & CBRS_ALIGN_LEFT) != 0)
                                  .RightDockable((allowed & CBRS_ALIGN_RIGHT) != 0)
                                  .Show(tools->IsShown()));
  }
  // AddPane stores its own copy of the info, so the pane is looked up again; the earlier reference
  // does not refer to the new entry.
  wxAuiPaneInfo& pane = m_docking->GetPane(tools);
  pane.Direction(chosen->direction).Layer(0).Row(0).Position(position).Dock();
  m_docking->Update();
  return true;
}

// Docks the bar at the end of the side first, then moves it to the place after the anchor. With
// the anchor at 0 and others at 1 and 2, the bar takes 1 and the others become 2 and 3.
bool CFrameWnd::DockControlBarLeftOf(CToolBar* bar, CToolBar* leftOf) {
  if (!m_docking || !bar || !leftOf || bar == leftOf) return false;
  const wxAuiPaneInfo& anchor = m_docking->GetPane(leftOf->GetToolBarCtrl());
  if (!anchor.IsOk() || !anchor.IsDocked()) return false;
  std::uint32_t side = 0;
  for (const Side& candidate : kSides) {
    if (candidate.direction == anchor.dock_direction) side = candidate.align;
  }
  // Copied out before docking, which can add a pane and lay the bars out again behind the anchor
  // reference.
  const int direction = anchor.dock_direction;
  const int row = anchor.dock_row;
  const int position = anchor.dock_pos + 1;
  if (!DockControlBar(bar, side)) return false;
  // Bars after the anchor in its row move one place on.
  wxAuiPaneInfoArray& panes = m_docking->GetAllPanes();
  for (std::size_t i = 0; i < panes.GetCount(); ++i) {
    wxAuiPaneInfo& other = panes.Item(i);
    if (other.window != bar->GetToolBarCtrl() && other.IsToolbar() &&
        other.dock_direction == direction && other.dock_row == row && other.dock_pos >= position) {
      ++other.dock_pos;
    }
  }
  m_docking->GetPane(bar->GetToolBarCtrl()).Row(row).Position(position);
  m_docking->Update();
  return true;
}

void CFrameWnd::DetachControlBar(CToolBar* bar) {
  if (m_docking && m_docking->DetachPane(bar->GetToolBarCtrl())) m_docking->Update();
}

void CFrameWnd::ShowControlBar(CWnd* bar, bool show) {
  wxWindow* window = bar ? bar->GetWxWindow() : nullptr;
  if (!window) return;
  if (m_docking) {
    wxAuiPaneInfo& pane = m_docking->GetPane(window);
    if (pane.IsOk()) {
      // A managed window is shown through its pane, since the manager's next update would set the
      // window back to what the pane says.
      pane.Show(show);
      m_docking->Update();
      return;
    }
  }
  window->Show(show);
  if (wxFrame* frame = GetWxFrame()) frame->SendSizeEvent();
}

bool CFrameWnd::SaveBarState(const std::string& profileName) const {
  if (!m_docking) return false;
  bool saved = ProfileWriteString(profileName, kLayoutKey,
                                  std::string(m_docking->SavePerspective().utf8_str()));
  if (m_pStatusBar && m_pStatusBar->GetSafeHwnd()) {
    // The write stands before the && so that the status bar is stored even when the layout could
    // not be.
    saved = ProfileWriteInt(profileName, kStatusKey, m_pStatusBar->IsWindowVisible() ? 1 : 0) && saved;
  }
  return saved;
}

bool CFrameWnd::LoadBarState(const std::string& profileName) {
  const std::string layout = ProfileGetString(profileName, kLayoutKey);
  if (!m_docking || layout.empty()) return false;
  if (!m_docking->LoadPerspective(wxString::FromUTF8(layout), true)) return false;
  // The default of -1 tells a missing entry from a stored 0, which means hidden. Without an entry
  // the status bar stays as it is.
  const int status = ProfileGetInt(profileName, kStatusKey, -1);
  if (status >= 0 && m_pStatusBar && m_pStatusBar->GetSafeHwnd()) {
    ShowControlBar(m_pStatusBar, status != 0);
  }
  return true;
}
