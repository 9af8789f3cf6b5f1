/*
 * Lays two panes side by side in a wxSplitterWindow, with an ideal and a minimum width kept for
 * each column. CreateStatic has to succeed before CreateView can fill a column, and once both
 * columns hold a view RecalcLayout splits the window. SetColumnInfo only stores numbers: an ideal
 * width reaches the sash at the next RecalcLayout, a minimum also at the next drag.
 */
#include "ui/splitter_wnd.h"

#include <algorithm>

#include <wx/splitter.h>

#include "ui/display.h"
#include "ui/document.h"
#include "ui/frame_wnd.h"
#include "ui/menu.h"

namespace {

wxSplitterWindow* Splitter(const CWnd* window) { return dynamic_cast<wxSplitterWindow*>(window->GetWxWindow()); }

}  // namespace

bool CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, unsigned id) {
  if (rows != 1 || columns != 2 || !parent || !parent->GetWxWindow() || !EnsureGui("splitter")) return false;
  auto* splitter = new wxSplitterWindow(parent->GetWxWindow(), WxIdFromCommand(id), wxDefaultPosition,
                                        wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3D);
  splitter->SetSashGravity(0.0);
  // With a minimum above zero the toolkit does not let a drag to the edge close a pane and unsplit
  // the window.
  splitter->SetMinimumPaneSize(1);
  // Each column keeps its own minimum while the sash is dragged.
  splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this, splitter](wxSplitterEvent& event) {
    const int width = splitter->GetClientSize().x - splitter->GetSashSize();
    // With a client width of 500, a sash of 5 and minimums of 100 and 150, the sash stays within
    // 100 to 345. In a window too narrow for both, the inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow, and the left minimum wins.
    event.SetSashPosition(std::clamp(event.GetSashPosition(), minimum_[0], std::max(minimum_[0], width - minimum_[1])));
  });
  AttachWx(splitter, false);
  return true;
}

bool CSplitterWnd::CreateView(int row, int column, const std::function<CView*()>& newView, SIZE initialSize,
                              CCreateContext* context) {
  if (row != 0 || column < 0 || column > 1 || !Splitter(this) || panes_[column]) return false;
  CView* view = newView ? newView() : nullptr;
  if (!view) return false;
  // The view joins the document before its window is made, so it already has the document while
  // Create runs.
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
  const unsigned paneId = 0xE900 + static_cast<unsigned>(column);  // first pane id + column
  if (!view->Create(this, paneId)) {
    delete view;
    return false;
  }
  panes_[column] = view;
  // A width set earlier through SetColumnInfo wins; the initial size only replaces a zero.
  if (ideal_[column] == 0) ideal_[column] = initialSize.cx;
  if (panes_[0] && panes_[1]) RecalcLayout();
  return true;
}

CWnd* CSplitterWnd::GetPane(int row, int column) const {
  return row == 0 && column >= 0 && column <= 1 ? panes_[column] : nullptr;
}

void CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
  if (column < 0 || column > 1) return;
  ideal_[column] = ideal;
  minimum_[column] = minimum;
}

void CSplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const {
  current = 0;
  minimum = 0;
  if (column < 0 || column > 1) return;
  minimum = minimum_[column];
  wxSplitterWindow* splitter = Splitter(this);
  if (!splitter || !splitter->IsSplit()) return;
  const int sash = splitter->GetSashPosition();
  // The right column is what the sash leaves over: a client width of 500 with the sash at 200 and
  // 5 wide gives 295.
  current = column == 0 ? sash : splitter->GetClientSize().x - sash - splitter->GetSashSize();
}

void CSplitterWnd::RecalcLayout() {
  wxSplitterWindow* splitter = Splitter(this);
  if (!splitter || !panes_[0] || !panes_[1]) return;
  if (!splitter->IsSplit()) {
    splitter->SplitVertically(panes_[0]->GetWxWindow(), panes_[1]->GetWxWindow(), std::max(ideal_[0], minimum_[0]));
  } else {
    splitter->SetSashPosition(std::max(ideal_[0], minimum_[0]));
  }
}
