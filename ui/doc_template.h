// Document templates: what a document of one kind is made of (document, frame and view
// classes, resource id with its menu, accelerators and document strings). The single
// document template keeps one document and reuses it for every new or opened file.
#pragma once

#include <functional>
#include <string>

#include "ui/cmd_target.h"

class CDocument;
class CFrameWnd;
class CView;

class CDocTemplate : public CCmdTarget {
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

  CDocTemplate(unsigned resourceId, std::function<CDocument*()> newDocument,
               std::function<CFrameWnd*()> newFrame, std::function<CView*()> newView);

  // The part `index` of the template's string (parts separated by '\n').
  std::string GetDocString(DocStringIndex index) const;
  unsigned GetResourceID() const { return m_nIDResource; }

  // A new or opened document (`path` empty: a new one); null when it failed.
  virtual CDocument* OpenDocumentFile(const std::string& path, bool addToMRU = true,
                                      bool makeVisible = true) = 0;
  virtual CDocument* GetOnlyDocument() const = 0;
  virtual void CloseAllDocuments(bool endSession);
  virtual bool SaveAllModified();

 protected:
  CDocument* CreateNewDocument();
  CFrameWnd* CreateNewFrame(CDocument* document);

  unsigned m_nIDResource;
  std::function<CDocument*()> m_newDocument;
  std::function<CFrameWnd*()> m_newFrame;
  std::function<CView*()> m_newView;
};

class CSingleDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
  ~CSingleDocTemplate() override;

  CDocument* OpenDocumentFile(const std::string& path, bool addToMRU = true,
                              bool makeVisible = true) override;
  CDocument* GetOnlyDocument() const override { return m_pOnlyDoc; }
  // The document tells its template when it goes away.
  void RemoveDocument(CDocument* document);

 private:
  CDocument* m_pOnlyDoc = nullptr;
};
