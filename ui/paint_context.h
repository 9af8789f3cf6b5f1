// The toolkit's paint context of the window being painted, for the WM_PAINT handler's
// CPaintDC. Internal to the layer.
#pragma once

class CWnd;
class wxDC;

class PaintContext {
 public:
  PaintContext(CWnd* window, wxDC* dc);
  ~PaintContext();
  PaintContext(const PaintContext&) = delete;
  PaintContext& operator=(const PaintContext&) = delete;

  // The paint context of `window` while its WM_PAINT runs, else null.
  static wxDC* Current(const CWnd* window);

 private:
  CWnd* window_;
  wxDC* dc_;
  PaintContext* outer_;
};
