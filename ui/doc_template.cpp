/*
 * Makes documents and their frames from the factories given to the constructor, and loads new or
 * existing files into them. OpenDocumentFile reuses the single document or creates it with a
 * frame, lets the document fill itself, and only then runs the frame's initial update. The
 * template's m_pOnlyDoc and the document's m_pDocTemplate point at each other, and whichever
 * object dies first clears the pointer held by the other.
 */
#include "ui/doc_template.h"

#include <utility>

#include "ui/display.h"
#include "ui/document.h"
#include "ui/frame_wnd.h"
#include "ui/input_state.h"
#include "ui/resources.h"
#include "ui/win_app.h"

CDocTemplate::CDocTemplate(unsigned resourceId, std::function<CDocument*()> newDocument,
                           std::function<CFrameWnd*()> newFrame, std::function<CView*()> newView)
    : m_nIDResource(resourceId),
      m_newDocument(std::move(newDocument)),
      m_newFrame(std::move(newFrame)),
      m_newView(std::move(newView)) {}

std::string CDocTemplate::GetDocString(DocStringIndex index) const {
  // For "Main\nDoc\n\nFiles", index 1 gives "Doc", index 2 an empty part and index 3 "Files";
  // index 4 finds no further separator and also gives an empty string.
  const std::string text = AfxLoadString(m_nIDResource);
  std::size_t start = 0;
  for (int part = 0; part < index; ++part) {
    start = text.find('\n', start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

CDocument* CDocTemplate::CreateNewDocument() {
  CDocument* document = m_newDocument ? m_newDocument() : nullptr;
  // The factory need not know the template: this link lets the document pass commands on and sign
  // off in its destructor.
  if (document) document->m_pDocTemplate = this;
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document) {
  // Without the toolkit no frame object is made: one that never got a window would be
  // nobody's to delete.
  if (!EnsureGui("frame window")) return nullptr;
  CFrameWnd* frame = m_newFrame ? m_newFrame() : nullptr;
  if (!frame) return nullptr;
  // The context lives on this stack frame, so it is valid only while LoadFrame runs.
  CCreateContext context;
  context.m_pCurrentDoc = document;
  context.m_newView = m_newView;
  if (!frame->LoadFrame(m_nIDResource, &context)) {
    return nullptr;  // a frame whose creation failed has deleted itself
  }
  return frame;
}

void CDocTemplate::CloseAllDocuments(bool) {
  if (CDocument* document = GetOnlyDocument()) document->OnCloseDocument();
}

bool CDocTemplate::SaveAllModified() {
  CDocument* document = GetOnlyDocument();
  return !document || document->SaveModified();
}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::RemoveDocument(CDocument* document) {
  if (m_pOnlyDoc == document) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const std::string& path, bool addToMRU,
                                                bool makeVisible) {
  CDocument* document = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (document) {
    // Asked before anything changes, so a refusal leaves the current document and its contents as
    // they were.
    if (!document->SaveModified()) return nullptr;
    if (!document->GetViews().empty()) frame = document->GetViews().front()->GetParentFrame();
  } else {
    document = CreateNewDocument();
    if (!document) return nullptr;
    // Set before the frame is made, so GetOnlyDocument already answers with this document while
    // frame and view are being created.
    m_pOnlyDoc = document;
    frame = CreateNewFrame(document);
    if (!frame) {
      delete document;
      return nullptr;
    }
    created = true;
  }
  if (path.empty()) {
    document->SetTitle("Untitled");
    if (!document->OnNewDocument()) {
      // Only a frame made by this call is taken down; the window of a reused document stays.
      if (created) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    BeginWaitCursor();
    const bool opened = document->OnOpenDocument(path);
    EndWaitCursor();
    if (!opened) {
      if (created) frame->DestroyWindow();
      return nullptr;
    }
    // The path is stored only after a successful load, so during OnOpenDocument GetPathName still
    // returns the previous one.
    document->SetPathName(path, addToMRU);
  }
  CWinApp* app = AfxGetApp();
  if (created && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  // The frame is null when a reused document has no views, or its first view lies in no frame.
  if (frame) frame->InitialUpdateFrame(document, makeVisible);
  return document;
}
