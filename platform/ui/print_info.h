// The state of one print job as the view's printing steps see it.
#pragma once

#include <string>

#include "platform/win_types.h"

struct CPrintInfo {
  void SetMinPage(int page) { m_nMinPage = page; }
  void SetMaxPage(int page) { m_nMaxPage = page; }
  int GetMinPage() const { return m_nMinPage; }
  int GetMaxPage() const { return m_nMaxPage; }

  int m_nMinPage = 1;
  int m_nMaxPage = 0xFFFF;
  int m_nCurPage = 1;
  bool m_bContinuePrinting = true;
  bool m_bPreview = false;
  RECT m_rectDraw{};           // the printable page in device units
  std::string m_strPrinterName;
  std::string m_strPrintToFile;  // a PostScript file instead of the printer
};
