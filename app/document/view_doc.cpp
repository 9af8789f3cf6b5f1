#include "app/document/view_doc.h"

CViewDoc* g_doc = nullptr;

bool DeskHoldsScene(const CDskTbl* desk) {
  (void)desk;
  return false;
}

CViewDoc::CViewDoc() { g_doc = this; }

CViewDoc::~CViewDoc() { g_doc = nullptr; }

int CViewDoc::NewDesk(int index, int capacity) {
  (void)index, (void)capacity;
  return 0;
}

void CViewDoc::RemoveDesk(int index) { (void)index; }

void CViewDoc::RemoveAllDesks() {
  desks.clear();
  currentDesk = -1;
}

CDskTbl* CViewDoc::GetCurrentDesk() const {
  if (currentDesk < 0 || currentDesk >= static_cast<int>(desks.size())) return nullptr;
  return desks[static_cast<std::size_t>(currentDesk)].get();
}

int CViewDoc::AttachDsk(CDskTbl* table) {
  (void)table;
  return 0;
}

bool CViewDoc::OpenDocument(const std::string& path) {
  (void)path;
  return false;
}

bool CViewDoc::SaveDocument(const std::string& path) {
  (void)path;
  return false;
}

void CViewDoc::UpdatePlayControls() {}

bool CViewDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

void CViewDoc::OnCloseDocument() { CDocument::OnCloseDocument(); }

void CViewDoc::DeleteContents() { RemoveAllDesks(); }

void CViewDoc::OnEditCut() {}

void CViewDoc::OnEditCopy() {}

void CViewDoc::OnEditPaste() {}

void CViewDoc::OnUpdateEditPaste(CCmdUI* ui) { (void)ui; }

void CViewDoc::OnFileSaveAs() {}
