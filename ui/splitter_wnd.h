// A static splitter of one row and two columns inside a frame: each pane holds a window
// (usually a view); column sizes are set and read as ideal and minimum widths.
#pragma once

#include <functional>

#include "ui/wnd.h"

class CView;
class CDocument;
struct CCreateContext;

class CSplitterWnd : public CWnd {
 public:
  // Only one row of two columns is supported; false otherwise or without a display.
  bool CreateStatic(CWnd* parent, int rows, int columns, unsigned id = 0xE900);
  // Makes the view of `newView` in a pane, joined to the context's document.
  bool CreateView(int row, int column, const std::function<CView*()>& newView, SIZE initialSize,
                  CCreateContext* context);
  CWnd* GetPane(int row, int column) const;
  void SetColumnInfo(int column, int ideal, int minimum);
  void GetColumnInfo(int column, int& current, int& minimum) const;
  void RecalcLayout();

 private:
  CWnd* panes_[2] = {nullptr, nullptr};
  int ideal_[2] = {0, 0};
  int minimum_[2] = {0, 0};
};
