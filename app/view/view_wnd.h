// The render view: the single view of the document in which the renderer draws. It owns
// the ports (index = port index = renderer group), registers the renderer on the bus as
// "RENDER", draws one frame on request (ports bottom to top, overlay, blit, frame
// timing), follows the window's moves and sizes, switches the screen between the
// renderer and the window system in full screen, prints, and handles the view's keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/float_ring.h"
#include "base/result.h"
#include "platform/dib_info_header.h"
#include "platform/win_types.h"
#include "ui/document.h"
#include "vxq/dsk_table.h"
#include "vxq/render.h"

class CImageBuf;
class CPort;
class PathTree;

// Status-line modes handed to the ports' GetStatusText.
constexpr std::int32_t kOverlayNone = 0;
constexpr std::int32_t kOverlayLocal = 1;
constexpr std::int32_t kOverlayGlobal = 2;

class CViewWnd : public CView {
 public:
  // Sets g_view to this view; the bus's SYS.REDRAW draws through DrawFrame.
  CViewWnd();
  // Destroys the ports left, releases the print state, clears the redraw handler,
  // g_viewResult and g_view.
  ~CViewWnd() override;

  // Keeps both renderers; a valid one is registered on the bus as "RENDER" and every
  // port is handed it and set up on the document's current table.
  CResult SetRender(IRender* render, IRender2* render2);
  // Takes the renderer off the bus and forgets both (before its plug-in is unloaded).
  void ReleaseRender();
  // Puts `port` (owned from now on) at `index` in place of the port there, makes its
  // window, orders it by its index and sets it up on the renderer and `table`. Without a
  // valid renderer the port waits in its place, window made, and the next SetRender
  // sets it up on the document's current table.
  CResult CreatePort(std::int32_t index, const std::string& name, CPort* port, CDskTbl* table);
  // Finishes and deletes the port at `index`, leaving its place empty.
  void DestroyPort(std::int32_t index);
  // Destroys every port and frees the array.
  void DestroyAllPorts();
  // Non-zero while a frame is wanted, by the view or by any of its ports.
  int IsChanged();
  // Asks for a frame.
  void Redraw();
  // Draws one frame: restore, ports bottom to top, overlay, blit, frame time. A state in
  // which the view cannot draw skips the frame and reports success.
  CResult DrawFrame();
  // Writes `text` at (x, y) on the renderer's surface in `colour`, transparent.
  CResult DrawOverlayText(const std::string& text, std::int32_t x, std::int32_t y, COLORREF colour);
  // The message monitor's overlay: the chosen message's path and its payload decoded by
  // kind, in a client area of width x height.
  void DrawInspector(std::int32_t width, std::int32_t height);
  // Nested switch to the window system's drawing (on = 1) and back (on = 0): the cursor,
  // and in full screen the renderer's flip to GDI and the main window's repaint.
  void SetGdiMode(std::int32_t on);
  // The message whose payload the overlay shows; null for none.
  void SetInspectorNode(PathTree* node);
  // Records an undo step on the track stream.
  void SaveUndo();
  // A key-down message that no bus stream took: trace mode, the current camera's field
  // of view, speed, overlay mode, debug keys. 1 when the key was taken. The key left of
  // 1 alone is taken without effect here: the main window's accelerator for it sends
  // the overlay command 4019, which switches `showInfo`.
  int OnKeyDown(const MSG& msg);

  std::int32_t overlayMode = kOverlayNone;
  std::int32_t showInfo = 0;
  std::uint32_t active = 0;
  std::int32_t isChanged = 1;
  std::uint32_t gdiDepth = 0;
  float minFrameTime = 0.0f;  // the shortest of the last four frame times, ms
  std::vector<CPort*> ports;  // owned; empty places are null
  IRender* render = nullptr;
  IRender2* render2 = nullptr;
  // Print state: the picture as a device-independent bitmap (rows bottom-up, B, G, R,
  // padded to 4 bytes), empty when none is made yet; the picture's rectangle (0, 0,
  // width, height) and the printer's page in its pixels (0, 0, width, height).
  dib::InfoHeader printHeader{};
  std::vector<std::uint8_t> printBits;
  RECT printSource{};
  RECT printPage{};
  std::uint32_t previewing = 0;
  PathTree* inspectorNode = nullptr;

 protected:
  // Paint: a frame while the view can draw, else black with "PAUSED".
  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, long hint) override;
  // Active: takes the screen back from the window system; inactive (another window than
  // a view gains the activation): hands it over.
  void OnActivateView(bool activate, CView* activated, CView* deactivated) override;
  // Printing of the picture a bus stream answers to the print query.
  bool OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

  // WM_MOVE: the renderer follows the window.
  void OnMove(int x, int y);
  // WM_SIZE: the main window, the ports and the renderer follow the new client size.
  void OnSize(unsigned type, int cx, int cy);
  // WM_ERASEBKGND: reported done, nothing erased.
  LRESULT OnEraseBkgnd();
  // Print preview command (57609).
  void OnPrintPreview();
  // Undo (32706) and redo (32707) on the track stream.
  void OnEditUndo();
  void OnEditRedo();

  // Offers the bus streams the print query `identifier` (57606 prepare, 57607 print,
  // 57609 preview): a window message {no window, WM_COMMAND, identifier, address of a
  // CImageBuf pointer}. A stream that answers stores a picture made with new there and
  // hands it over (see FreePrintPicture); null when none answers.
  CImageBuf* QueryPrintPicture(unsigned identifier);
  // Frees the print picture and clears the print state.
  void ReleasePrintState();

 private:
  // The bus's SYS.REDRAW draws a frame of this view.
  void AttachRedrawHandler();
  bool RenderValid() const;
  // A valid renderer, not minimised, windowed or active.
  bool CanDraw();
  // g_viewResult with `code` and `text`, returned.
  static CResult ViewResult(std::int32_t code, const std::string& text);
  // Traces the renderer's last error text and the cause of `code`.
  void TraceRenderFailure(long code);
  // Posts `path` with an i32 0 when the bus exists.
  static void PostTrackCommand(const char* path);
  // The ports' status lines from the top; answers the next free line's y.
  int DrawStatusLines();
  // "Mode: ..." in full screen, else "Window: ...", with the frame time, at y.
  void DrawInfoLine(int y);
};

// The one view, null when there is none.
extern CViewWnd* g_view;
// The view builds its results here.
extern CResult g_viewResult;
// The last four frame times (ms), made at the first frame.
extern FloatRing g_frameTimes;
// Time of the last successful blit (ms of the multimedia timer).
extern std::uint32_t g_lastFrameTime;
