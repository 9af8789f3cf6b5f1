#include <memory>

#include <wx/cmndata.h>
#include <wx/dcps.h>
#include <wx/prntbase.h>

#include "platform/message_box.h"
#include "ui/common_dialogs.h"
#include "ui/dc.h"
#include "ui/display.h"
#include "ui/frame_wnd.h"
#include "ui/document.h"
#include "ui/text_codepage.h"
#include "ui/ui_trace.h"

namespace {

// The device context of the printer or file a job goes to, made before the job starts so
// its page size is known while the pages are planned.
class PrinterDC : public CDC {
 public:
  explicit PrinterDC(const wxPrintData& data) : CDC(nullptr), printer_(data) { SetWxDC(&printer_); }
  wxPostScriptDC& Printer() { return printer_; }

 private:
  wxPostScriptDC printer_;
};

std::unique_ptr<PrinterDC> MakePrinterDC(const CPrintInfo& info) {
  wxPrintData data;
  if (!info.m_strPrintToFile.empty()) {
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(WxFromAnsi(info.m_strPrintToFile));
  } else {
    data.SetPrintMode(wxPRINT_MODE_PRINTER);
    data.SetPrinterName(WxFromAnsi(info.m_strPrinterName));
  }
  return std::make_unique<PrinterDC>(data);
}

}  // namespace

bool CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

bool CView::DoPreparePrinting(CPrintInfo* info) {
  if (info->m_bPreview) {
    info->m_strPrinterName = DefaultPrinterName();
  } else {
    CPrintDialog dialog(false, this);
    dialog.m_request.fromPage = info->GetMinPage();
    dialog.m_request.toPage = info->GetMaxPage();
    if (dialog.DoModal() != IDOK) return false;
    info->m_strPrinterName = dialog.GetPrinterName();
    info->m_strPrintToFile = dialog.GetPrintToFile();
    if (info->m_strPrinterName.empty() && info->m_strPrintToFile.empty()) {
      UiTrace("No default printer: printing refused");
      return false;
    }
  }
  if (!EnsureGui(info->m_bPreview ? "print preview" : "printing")) return false;
  info->m_printerDC = MakePrinterDC(*info);
  return true;
}

void CView::OnPrepareDC(CDC*, CPrintInfo* info) {
  // Without a known page count one page is printed.
  if (info && info->GetMaxPage() == 0xFFFF) info->m_bContinuePrinting = info->m_nCurPage == 1;
}

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

bool CView::OnFilePrint() {
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return false;
  // An override that prepared without DoPreparePrinting named the printer or file itself.
  auto* prepared = dynamic_cast<PrinterDC*>(info.m_printerDC.get());
  if (!prepared) {
    if (info.m_strPrinterName.empty() && info.m_strPrintToFile.empty()) {
      UiTrace("No default printer: printing refused");
      return false;
    }
    if (!EnsureGui("printing")) return false;
    auto made = MakePrinterDC(info);
    prepared = made.get();
    info.m_printerDC = std::move(made);
  }
  CDC& dc = *prepared;
  wxPostScriptDC& printer = prepared->Printer();
  if (!printer.IsOk() || !printer.StartDoc(WxFromAnsi(m_pDocument ? m_pDocument->GetTitle() : "Print"))) {
    UiTrace("Printing could not start");
    return false;
  }
  OnBeginPrinting(&dc, &info);
  for (info.m_nCurPage = info.GetMinPage(); info.m_nCurPage <= info.GetMaxPage(); ++info.m_nCurPage) {
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    printer.StartPage();
    const wxSize page = printer.GetSize();
    info.m_rectDraw = RECT{0, 0, page.x, page.y};
    OnPrint(&dc, &info);
    printer.EndPage();
  }
  OnEndPrinting(&dc, &info);
  printer.EndDoc();
  return true;
}

namespace {

// The view's printing steps behind the toolkit's preview: pages as OnFilePrint draws them.
class ViewPrintout : public wxPrintout {
 public:
  ViewPrintout(CView* view, std::unique_ptr<CPrintInfo> info)
      : wxPrintout("Preview"), view_(view), info_(std::move(info)) {}
  ~ViewPrintout() override {
    if (!CWnd::FromHandle(view_)) return;  // the view went first
    view_->OnEndPrinting(info_->GetPrinterDC(), info_.get());
  }
  // The steps before and after the pages get the printer's context, as when printing.
  void Begin() { view_->OnBeginPrinting(info_->GetPrinterDC(), info_.get()); }
  void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override {
    *minPage = *fromPage = info_->GetMinPage();
    // Without a known page count one page is shown.
    *maxPage = *toPage = info_->GetMaxPage() == 0xFFFF ? info_->GetMinPage() : info_->GetMaxPage();
  }
  bool HasPage(int page) override {
    int minPage, maxPage, from, to;
    GetPageInfo(&minPage, &maxPage, &from, &to);
    return page >= minPage && page <= maxPage;
  }
  bool OnPrintPage(int page) override {
    wxDC* target = GetDC();
    if (!target || !CWnd::FromHandle(view_)) return false;
    info_->m_nCurPage = page;
    CDC dc(target);
    view_->OnPrepareDC(&dc, info_.get());
    if (!info_->m_bContinuePrinting) return false;
    const wxSize size = target->GetSize();
    info_->m_rectDraw = RECT{0, 0, size.x, size.y};
    view_->OnPrint(&dc, info_.get());
    return true;
  }

 private:
  CView* view_;
  std::unique_ptr<CPrintInfo> info_;
};

}  // namespace

bool CView::OnFilePrintPreview() {
  auto info = std::make_unique<CPrintInfo>();
  info->m_bPreview = true;
  if (!OnPreparePrinting(info.get())) return false;
  if (!EnsureGui("print preview")) return false;
  if (!info->m_printerDC) info->m_printerDC = MakePrinterDC(*info);
  auto* shown = new ViewPrintout(this, std::move(info));
  shown->Begin();
  auto* preview = new wxPrintPreview(shown, nullptr);  // owns the printout
  if (!preview->IsOk()) {
    delete preview;
    UiTrace("Print preview could not start");
    return false;
  }
  wxWindow* owner = GetParentFrame() ? GetParentFrame()->GetWxWindow() : nullptr;
  auto* frame = new wxPreviewFrame(preview, owner, "Print Preview");
  frame->Initialize();
  // The toolkit renders a preview page at idle time, which the layer's loop does not
  // run: the page is rendered when its canvas is about to paint.
  preview->GetCanvas()->Bind(wxEVT_PAINT, [preview](wxPaintEvent& event) {
    preview->UpdatePageRendering();
    event.Skip();
  });
  frame->Show();
  return true;
}
