// The state of one print job as the view's printing steps see it.
#pragma once

#include <memory>
#include <string>

#include "ui/dc.h"
#include "platform/win_types.h"

struct CPrintInfo {
  void SetMinPage(int page) { m_nMinPage = page; }
  void SetMaxPage(int page) { m_nMaxPage = page; }
  int GetMinPage() const { return m_nMinPage; }
  int GetMaxPage() const { return m_nMaxPage; }
  // The printer's device context from DoPreparePrinting on, null before: its page size
  // and resolution (GetDeviceCaps) plan the pages before the first one is printed.
  CDC* GetPrinterDC() const { return m_printerDC.get(); }

  int m_nMinPage = 1;
  int m_nMaxPage = 0xFFFF;
  int m_nCurPage = 1;
  bool m_bContinuePrinting = true;
  bool m_bPreview = false;
  RECT m_rectDraw{};           // the printable page in device units
  std::string m_strPrinterName;
  std::string m_strPrintToFile;  // a PostScript file instead of the printer
  std::unique_ptr<CDC> m_printerDC;
};
