// A port: a child window of the render view that owns a rectangle of it and draws into
// it through the renderer once per frame. Its index is also its renderer group. Ports lie
// in a z-order set by their order keys (higher keys higher) and are drawn bottom to top;
// a port's own child ports are drawn after it.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "platform/win_types.h"
#include "ui/wnd.h"
#include "vxq/dsk_table.h"
#include "vxq/render.h"

class CPort : public CWnd {
 public:
  CPort();
  // Destroys the window first.
  ~CPort() override;

  // Stores index and name, clamps the rectangle to 0..1, makes the visible child window
  // of `parent` over that part of its client area and puts it in z-order by its key.
  // 0 when the rectangle is empty or no window was made.
  virtual int Create(std::int32_t index, const std::string& name, CWnd* parent);
  // Ends the port's renderer set-up and destroys its window; the window destruction's
  // result.
  virtual int Fini();
  // Sets the port up on the renderer with `table`.
  virtual CResult Init(CDskTbl* table);
  // Draws the port's frame.
  virtual CResult Render();
  // 1 when the port is set up enough to draw.
  virtual int IsReady();
  // The port's status line; the text on entry selects the mode ("LOCAL", "GLOBAL" or
  // empty). Empty when the port has none.
  virtual void GetStatusText(std::string& text);
  // Non-zero while the port wants a frame.
  virtual int IsChanged();
  // Gives the port order key `key` and moves its window among its sibling ports so that
  // keys ascend from bottom to top; 0 when a sibling is not a port.
  virtual int SetOrder(std::int32_t key);
  virtual std::int32_t GetOrder();

  // Keeps the renderers.
  void SetRender(IRender* newRender, IRender2* newRender2);
  // Keeps the rectangle (fractions of the parent's client area) and lays the window out.
  void SetRect(float newLeft, float newTop, float newRight, float newBottom);
  // Moves a ready port's window over its rectangle of the parent's current client area,
  // without repainting.
  void UpdateLayout();

  std::string name;
  std::int32_t index = -1;
  std::int32_t orderKey = 0;
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
  RECT pixelRect{};  // the rectangle in the parent's client pixels, as last laid out
  IRender* render = nullptr;
  IRender2* render2 = nullptr;

 protected:
  // WM_ERASEBKGND: reported done (the renderer paints everything).
  LRESULT OnEraseBkgnd();
  // The port's rectangle in pixels of a parent client rectangle.
  RECT LayoutIn(const RECT& client) const;
  // g_portResult with `code` and `text`, returned (code 0: success).
  static CResult Outcome(std::int32_t code, const std::string& text = {});
  // g_portResult with `code` and its cause text.
  static CResult CauseFailure(std::int32_t code);
  // 0x8876FFFF: `line` followed by the renderer's last error text.
  CResult RendererFailure(const char* line);
};

// The port operations build their results here.
extern CResult g_portResult;
// The order key given to the next port that is double-clicked (it comes to the top).
extern std::int32_t g_nextOrderKey;
