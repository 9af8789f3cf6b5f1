// Printing the picture a bus stream answers to the view's print query: one page per
// tile of picture columns as wide as the page holds at the picture's full height.
#include <algorithm>

#include "app/view/print_picture.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "imaging/image/image_buf.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "ui/command_ids.h"
#include "ui/common_dialogs.h"
#include "ui/dc.h"

// The answer is written through lParam into a local variable, so a stream must store it before
// preTranslate returns. The caller owns the picture and gives it to FreePrintPicture.
CImageBuf* CViewWnd::QueryPrintPicture(unsigned identifier) {
  if (!g_manager) return nullptr;
  CImageBuf* picture = nullptr;
  MSG query{};
  query.message = WM_COMMAND;
  query.wParam = identifier;
  query.lParam = reinterpret_cast<LPARAM>(&picture);
  g_manager->preTranslate(&query);
  return picture;
}

void CViewWnd::ReleasePrintState() {
  // Swapping with a temporary gives the memory back; clear() would keep the capacity of a whole
  // picture.
  std::vector<std::uint8_t>().swap(printBits);
  printHeader = dib::InfoHeader{};
  printSource = RECT{};
}

void CViewWnd::OnPrintPreview() {
  TraceMessage("CView::On%s\n", "FilePrintPreview");
  // Set before the preview starts, because OnPrint picks its query by it and OnMove and OnSize
  // stand still while it is set. A preview that fails to start takes it back; otherwise
  // OnEndPrinting does.
  previewing = 1;
  if (!OnFilePrintPreview()) previewing = 0;
}

bool CViewWnd::OnPreparePrinting(CPrintInfo* info) {
  TraceMessage("CView::On%s\n", "PreparePrinting");
  ReleasePrintState();
  info->SetMinPage(1);
  info->SetMaxPage(1);
  // This picture is asked for only to learn its size and is freed at once; the pixels to print are
  // fetched by OnPrint.
  CImageBuf* picture = QueryPrintPicture(ID_FILE_PRINT_SETUP);
  const std::int32_t width = picture ? picture->width : 0;
  const std::int32_t height = picture ? picture->height : 0;
  FreePrintPicture(picture);
  if (width <= 0 || height <= 0) return false;
  if (!DoPreparePrinting(info)) {
    // The box is kept for a real print job: a preview, a named output file or an existing default
    // printer fails silently here.
    if (!info->m_bPreview && info->m_strPrintToFile.empty() && DefaultPrinterName().empty())
      ShowMessageBox(nullptr, "Could not detect default printer...", ApplicationTitle(), MB_OK);
    return false;
  }
  const CDC* printer = info->GetPrinterDC();
  const std::int32_t pageWidth = printer ? printer->GetDeviceCaps(HORZRES) : 0;
  const std::int32_t pageHeight = printer ? printer->GetDeviceCaps(VERTRES) : 0;
  printPage = RECT{0, 0, pageWidth, pageHeight};
  // Without a usable page size the single page set above remains.
  if (pageWidth > 0 && pageHeight > 0)
    info->SetMaxPage(PrintPageCount(width, PrintTileWidth(width, height, pageWidth, pageHeight)));
  return true;
}

void CViewWnd::OnBeginPrinting(CDC*, CPrintInfo*) { TraceMessage("CView::On%s\n", "BeginPrinting"); }

void CViewWnd::OnPrint(CDC* dc, CPrintInfo* info) {
  // The bitmap is made for the first page and reused by the later ones until ReleasePrintState
  // empties it.
  if (printBits.empty()) {
    CImageBuf* picture = QueryPrintPicture(previewing ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT);
    if (picture && MakePrintDib(*picture, printHeader, printBits))
      printSource = RECT{0, 0, picture->width, picture->height};
    FreePrintPicture(picture);
  }
  if (printBits.empty() || !dc) return;
  const std::int32_t width = printSource.right;
  const std::int32_t height = printSource.bottom;
  // Tiles are cut by the printer's page, as in the page count, while the drawing below fills
  // m_rectDraw. In 64 bits the products below cannot overflow.
  const std::int64_t tile = PrintTileWidth(width, height, printPage.right, printPage.bottom);
  // Pages count from 1. For a picture 2500 wide and a tile of 1000, page 3 starts at column 2000
  // and has 500 columns left; on a drawing area 800 wide they cover 400, which keeps the scale of
  // the full pages.
  const std::int64_t x = tile * (info->m_nCurPage - 1);
  if (x >= width) return;
  // The last tile may hold fewer columns: it covers that part of the page.
  const std::int64_t columns = std::min<std::int64_t>(tile, width - x);
  const RECT& page = info->m_rectDraw;
  const std::int64_t pageWidth = page.right - page.left;
  dc->StretchDIBits(page.left, page.top, static_cast<int>(pageWidth * columns / tile), page.bottom - page.top,
                    static_cast<int>(x), 0, static_cast<int>(columns), height, printBits.data(), printHeader);
}

void CViewWnd::OnEndPrinting(CDC*, CPrintInfo*) {
  TraceMessage("CView::On%s\n", "EndPrinting");
  // Frees the bitmap so that the next job asks for a fresh picture.
  ReleasePrintState();
  previewing = 0;
}
