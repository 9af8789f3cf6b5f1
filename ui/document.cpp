/*
 * Links documents, views and frames, and carries commands and updates between them. AddView,
 * RemoveView and the two destructors keep the document's view list and each view's m_pDocument in
 * step; losing the last view closes a document whose m_bAutoDelete is set. Commands travel from
 * view to document to template until one handles them. In the other direction UpdateAllViews calls
 * OnUpdate, which by default invalidates the window, and WM_PAINT then reaches OnDraw.
 */
#include "ui/document.h"

#include <algorithm>

#include <wx/window.h>

#include "platform/message_box.h"
#include "platform/path_names.h"
#include "ui/command_ids.h"
#include "ui/dc.h"
#include "ui/doc_template.h"
#include "ui/display.h"
#include "ui/frame_wnd.h"
#include "ui/menu.h"
#include "ui/win_app.h"

CDocument::~CDocument() {
  // Views still listed outlive the document; without this their destructors would call RemoveView
  // on a deleted object.
  for (CView* view : m_views) view->m_pDocument = nullptr;
  if (auto* single = dynamic_cast<CSingleDocTemplate*>(m_pDocTemplate)) single->RemoveDocument(this);
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.clear();
  // Cleared after DeleteContents, so an override that marks the document modified while emptying
  // it does not leave the new one modified.
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnOpenDocument(const std::string&) {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

// The base version writes nothing and only clears the modified flag; storing the data is up to an
// override.
bool CDocument::OnSaveDocument(const std::string&) {
  SetModifiedFlag(false);
  return true;
}

void CDocument::OnCloseDocument() {
  // The original value is kept because RemoveView tests the member: left set, the last view's
  // departure would enter OnCloseDocument again and delete the document in the middle of this
  // loop.
  const bool autoDelete = m_bAutoDelete;
  m_bAutoDelete = false;  // the frames' destruction must not delete the document
  // A copy, since views that go away with their frames remove themselves from m_views.
  const std::vector<CView*> views = m_views;
  for (CView* view : views) {
    if (CFrameWnd* frame = view->GetParentFrame()) frame->DestroyWindow();
  }
  DeleteContents();
  // Must stay the last statement; callers may not touch an auto-delete document after this call.
  if (autoDelete) delete this;
}

bool CDocument::SaveModified() {
  if (!IsModified()) return true;
  const std::string name = m_strTitle.empty() ? std::string("Untitled") : m_strTitle;
  switch (ShowMessageBox(nullptr, "Save changes to " + name + "?", AfxGetApp() ? AfxGetApp()->m_strAppName : "",
                         MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
      return false;
    case IDYES:
      // Yes succeeds only with a known path and a successful save; otherwise the answer is false
      // and the caller keeps the document.
      return !m_strPathName.empty() && OnSaveDocument(m_strPathName);
    default:
      return true;
  }
}

void CDocument::SetPathName(const std::string& path, bool addToMRU) {
  m_strPathName = path;
  const PathNameParts parts = SplitPathName(path);
  SetTitle(std::string(parts.name) + std::string(parts.extension));
  if (addToMRU && AfxGetApp()) AfxGetApp()->AddToRecentFileList(path);
}

void CDocument::SetTitle(const std::string& title) {
  m_strTitle = title;
  // Frames are reached through the views, so a title set before any view is attached changes no
  // caption. "plan.txt" in an application named App shows as "plan.txt - App".
  for (CView* view : m_views) {
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && AfxGetApp()) frame->SetWindowText(title + " - " + AfxGetApp()->m_strAppName);
  }
}

void CDocument::AddView(CView* view) {
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
  view->m_pDocument = this;
}

// The view is unlinked first, so the closing that may follow finds an empty list. That closing
// deletes the document, so callers must not use it after removing the last view.
void CDocument::RemoveView(CView* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  if (view->m_pDocument == this) view->m_pDocument = nullptr;
  // A document whose last view went away goes with it.
  if (m_views.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, long hint) {
  // A copy keeps the iteration valid when an OnUpdate adds or removes views.
  const std::vector<CView*> views = m_views;
  for (CView* view : views) {
    if (view != sender) view->OnUpdate(sender, hint);
  }
}

bool CDocument::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query) {
  if (HandleOwnCommand(id, code, ui, query)) return true;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, ui, query);
}

CView::CView() {
  AddDefaultCommandRange(ID_FILE_PRINT, ID_FILE_PRINT, [this](unsigned) { OnFilePrint(); });
  AddDefaultCommandRange(ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW,
                         [this](unsigned) { OnFilePrintPreview(); });
}

CView::~CView() {
  // This may delete the document if it was the last view, so m_pDocument is not to be used
  // afterwards.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

bool CView::Create(CWnd* parent, unsigned id) {
  // The parent needs a toolkit window already, because the view's window is made as its child.
  if (!parent || !parent->GetWxWindow() || !EnsureGui("view")) return false;
  auto* window = new wxWindow(parent->GetWxWindow(), WxIdFromCommand(id), wxDefaultPosition,
                              wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE);
  AttachWx(window);
  if (SendMessage(WM_CREATE, 0, 0) == static_cast<LRESULT>(-1)) {
    DestroyWindow();
    return false;
  }
  return true;
}

CFrameWnd* CView::GetParentFrame() const {
  // The search climbs through any windows between view and frame; a view outside a frame yields
  // null, which callers must check.
  for (CWnd* parent = GetParent(); parent; parent = parent->GetParent()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) return frame;
  }
  return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0); }

// The default ignores sender and hint and repaints everything; an override can use the hint to
// redraw less.
void CView::OnUpdate(CView*, long) { Invalidate(); }

void CView::OnActivateView(bool activate, CView*, CView*) {
  if (activate && GetWxWindow()) GetWxWindow()->SetFocus();
}

bool CView::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query) {
  if (HandleOwnCommand(id, code, ui, query)) return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui, query);
}

LRESULT CView::DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      OnDraw(&dc);
      return 0;
    }
    case WM_INITIALUPDATE:
      OnInitialUpdate();
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// Views must be created with new, because this hook deletes them.
void CView::PostNcDestroy() { delete this; }
