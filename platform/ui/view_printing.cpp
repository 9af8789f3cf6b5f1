/*
 * Prints a view: OnFilePrint asks for the target through OnPreparePrinting, opens a PostScript DC
 * on a file or a printer, and takes one page at a time through OnPrepareDC and OnPrint, which by
 * default draws with OnDraw. The CPrintInfo created in OnFilePrint is handed to each of these
 * hooks, so what one sets the next step reads. A false result means that the job was cancelled or
 * could not start.
 */
#include <wx/cmndata.h>
#include <wx/dcps.h>

#include "platform/message_box.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dc.h"
#include "platform/ui/display.h"
#include "platform/ui/document.h"
#include "platform/ui/text_codepage.h"
#include "platform/ui/ui_trace.h"

bool CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

bool CView::DoPreparePrinting(CPrintInfo* info) {
  CPrintDialog dialog(false, this);
  dialog.m_request.fromPage = info->GetMinPage();
  dialog.m_request.toPage = info->GetMaxPage();
  if (dialog.DoModal() != IDOK) return false;
  info->m_strPrinterName = dialog.GetPrinterName();
  info->m_strPrintToFile = dialog.GetPrintToFile();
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
  if (!EnsureGui("printing")) return false;
  wxPrintData data;
  if (!info.m_strPrintToFile.empty()) {
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(WxFromAnsi(info.m_strPrintToFile));
  } else {
    data.SetPrintMode(wxPRINT_MODE_PRINTER);
    data.SetPrinterName(WxFromAnsi(info.m_strPrinterName));
  }
  wxPostScriptDC printer(data);
  if (!printer.IsOk() || !printer.StartDoc(WxFromAnsi(m_pDocument ? m_pDocument->GetTitle() : "Print"))) {
    UiTrace("Printing could not start");
    return false;
  }
  CDC dc(&printer);
  OnBeginPrinting(&dc, &info);
  for (info.m_nCurPage = info.GetMinPage(); info.m_nCurPage <= info.GetMaxPage(); ++info.m_nCurPage) {
    OnPrepareDC(&dc, &info);
    // Tested before StartPage, so stopping begins no blank sheet: counting from page 1 with a
    // maximum of 0xFFFF, page 1 is printed and page 2 ends the loop here.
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
