// CDocument and CView: the document holds the data, its views show it. A command offered
// to a view goes on to its document and then to the document's template.
#pragma once

#include <string>
#include <vector>

#include "ui/cmd_target.h"
#include "ui/print_info.h"
#include "ui/wnd.h"

class CDC;
class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
 public:
  CDocument() = default;
  ~CDocument() override;

  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const std::string& path);
  virtual bool OnSaveDocument(const std::string& path);
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  // Asks whether changes may be dropped (a box with Yes/No/Cancel while modified); false
  // keeps the document.
  virtual bool SaveModified();

  const std::string& GetPathName() const { return m_strPathName; }
  // Sets the path and the title (the file name); with `addToMRU` the path joins the
  // application's recent-file list.
  virtual void SetPathName(const std::string& path, bool addToMRU = true);
  const std::string& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const std::string& title);
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return m_views; }
  void UpdateAllViews(CView* sender, long hint = 0);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query = false) override;

  CDocTemplate* m_pDocTemplate = nullptr;
  bool m_bAutoDelete = true;

 protected:
  std::string m_strPathName;
  std::string m_strTitle;
  bool m_bModified = false;
  std::vector<CView*> m_views;
};

class CView : public CWnd {
 public:
  CView();
  ~CView() override;

  // Makes the view's window as the child `id` of `parent`; sends WM_CREATE (-1 fails).
  virtual bool Create(CWnd* parent, unsigned id = 0xE900);
  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;

  virtual void OnDraw(CDC* dc) { (void)dc; }
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, long hint);
  // The frame tells a view that it became (or stopped being) the active one.
  virtual void OnActivateView(bool activate, CView* activated, CView* deactivated);

  bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query = false) override;
  LRESULT DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

  // Printing (ID_FILE_PRINT): prepare (the print dialog), begin, for each page prepare
  // the context and print it (OnDraw by default), end. Pages go to the chosen printer or
  // to a PostScript file.
  virtual bool OnPreparePrinting(CPrintInfo* info);
  bool DoPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info) { (void)dc, (void)info; }
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info) { (void)dc, (void)info; }
  // Runs the whole job; false when it was refused (also when the dialog named no printer
  // or file and there is no default printer) or failed.
  bool OnFilePrint();
  // Print preview (m_bPreview set): no print dialog, the default printer (empty when
  // there is none) in the print info; the pages are drawn as for printing into a preview
  // window, and OnEndPrinting follows when that window closes. False when refused.
  bool OnFilePrintPreview();

  CDocument* m_pDocument = nullptr;

 protected:
  void PostNcDestroy() override;
};
