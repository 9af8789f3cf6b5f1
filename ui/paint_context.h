// The toolkit's paint context of the window being painted, for the WM_PAINT handler's
// CPaintDC. Internal to the layer.
#pragma once

#include <memory>

class CWnd;
class wxDC;
class wxPaintDC;
class wxWindow;

class PaintContext {
 public:
  PaintContext(CWnd* window, wxDC* dc);
  // The context of `painted`, made when the handler first asks for it (a handler that
  // leaves the painting to the toolkit makes none).
  PaintContext(CWnd* window, wxWindow* painted);
  ~PaintContext();
  PaintContext(const PaintContext&) = delete;
  PaintContext& operator=(const PaintContext&) = delete;

  // The paint context of `window` while its WM_PAINT runs, else null.
  static wxDC* Current(const CWnd* window);

 private:
  CWnd* window_;
  wxDC* dc_;
  wxWindow* painted_ = nullptr;
  std::unique_ptr<wxPaintDC> own_;
  PaintContext* outer_;
};
