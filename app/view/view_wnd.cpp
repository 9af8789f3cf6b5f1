/*
 * Ties the view to the bus, the renderer and the ports for as long as it lives. The constructor
 * publishes the view, routes window messages and commands to its methods and gives the bus a
 * handler that draws a frame; the destructor takes these ties back. Renderer and ports may come in
 * either order: CreatePort sets a port up at once when the renderer is valid, and otherwise
 * SetRender does it later. Redraw only marks that a frame is wanted, IsChanged passes the mark on,
 * and DrawFrame clears it. Undo and redo travel as bus messages, and results are kept in one
 * shared object as well as returned.
 */
#include "app/view/view_wnd.h"

#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "app/ports/port.h"
#include "app/view_app.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "ui/command_ids.h"
#include "ui/key_mapping.h"

CViewWnd* g_view = nullptr;
CResult g_viewResult;
FloatRing g_frameTimes;
std::uint32_t g_lastFrameTime = 0;

namespace {

constexpr unsigned kUndoCommand = 32706;
constexpr unsigned kRedoCommand = 32707;

// `line`, then "\n" and `detail` when that is not empty.
std::string WithDetail(const std::string& line, const std::string& detail) {
  return detail.empty() ? line : line + "\n" + detail;
}

}  // namespace

CViewWnd::CViewWnd() {
  g_view = this;
  TraceMessage("CView::On%s\n", "Consructor");
  AddMessage(WM_MOVE, [this](WPARAM, LPARAM lParam) {
    const POINT at = PointFromLParam(lParam);
    OnMove(at.x, at.y);
    return LRESULT{0};
  });
  AddMessage(WM_SIZE, [this](WPARAM wParam, LPARAM lParam) {
    const auto packed = static_cast<std::uintptr_t>(lParam);
    // The two halves of lParam are width (low) and height (high): 0x02580320 is 800 x 600.
    OnSize(static_cast<unsigned>(wParam), LOWORD(packed), HIWORD(packed));
    return LRESULT{0};
  });
  AddMessage(WM_ERASEBKGND, [this](WPARAM, LPARAM) { return OnEraseBkgnd(); });
  AddCommand(kUndoCommand, [this] { OnEditUndo(); });
  AddCommand(kRedoCommand, [this] { OnEditRedo(); });
  AddCommand(ID_FILE_PRINT_PREVIEW, [this] { OnPrintPreview(); });
  AddUpdate(ID_FILE_PRINT, [](CCmdUI* ui) { ui->Enable(true); });
  AddUpdate(ID_FILE_PRINT_PREVIEW, [](CCmdUI* ui) { ui->Enable(true); });
  // Does nothing while the bus is absent, which is why SetRender attaches the handler again.
  AttachRedrawHandler();
}

CViewWnd::~CViewWnd() {
  DestroyAllPorts();
  ReleasePrintState();
  // The handler holds a pointer to this view, so it must be gone before the object is.
  if (g_manager) g_manager->setRedrawHandler(nullptr);
  g_viewResult = CResult();
  g_view = nullptr;
  TraceMessage("CView::On%s\n", "Destructor");
}

void CViewWnd::AttachRedrawHandler() {
  if (!g_manager) return;
  g_manager->setRedrawHandler([this] {
    const CResult drawn = DrawFrame();
    if (drawn.code != 0) TraceMessage("%s\n", drawn.text.c_str());
  });
}

bool CViewWnd::RenderValid() const { return render && render->IsValid(); }

CResult CViewWnd::SetRender(IRender* newRender, IRender2* newRender2) {
  // Kept even when not valid: the ports then stay as they are, and the call still answers success.
  render = newRender;
  render2 = newRender2;
  g_viewResult = CResult();
  if (!RenderValid()) return g_viewResult;
  AttachRedrawHandler();
  // A failed registration is shown to the user but does not stop the ports from being set up.
  if (!g_manager || g_manager->addStream("RENDER", render, "DLR") != 0)
    ShowMessageBox(nullptr, "Invalid VXQ Render!", ApplicationTitle(), MB_OK | MB_ICONERROR);
  CDskTbl* table = g_doc ? g_doc->GetCurrentDesk() : nullptr;
  for (CPort* port : ports) {
    if (!port) continue;
    port->SetRender(render, render2);
    const CResult result = port->Init(table);
    // The first port that fails ends the loop, and its error is the result.
    if (result.code != 0) return ViewResult(result.code, WithDetail("Init Port failed", result.text));
  }
  return g_viewResult;
}

void CViewWnd::ReleaseRender() {
  // The bus finds the stream by this pointer, so it is removed before the pointer is cleared.
  if (render && g_manager) g_manager->deleteStream(render);
  render = nullptr;
  render2 = nullptr;
}

CResult CViewWnd::CreatePort(std::int32_t index, const std::string& name, CPort* port, CDskTbl* table) {
  if (index < 0) {
    // Ownership passed with the call, so a port that gets no place is deleted here.
    delete port;
    return ViewResult(kRenderOwnError, "Create Port failed");
  }
  DestroyPort(index);
  // New places in between are null: index 3 in an empty array gives four places, the first three
  // of them empty. This is why each loop over the ports tests for null.
  if (ports.size() <= static_cast<std::size_t>(index)) ports.resize(static_cast<std::size_t>(index) + 1, nullptr);
  // Stored before it is created, so a port that fails later still sits in the array and is deleted
  // by DestroyPort.
  ports[static_cast<std::size_t>(index)] = port;
  if (!port || !port->Create(index, name, this)) return ViewResult(kRenderOwnError, "Create Port failed");
  port->SetOrder(index);
  port->SetRender(render, render2);
  // Without a renderer the port waits in its place: SetRender sets it up later.
  if (!RenderValid()) return ViewResult(0, "");
  const CResult result = port->Init(table);
  if (result.code != 0) return ViewResult(result.code, WithDetail("Init Port failed", result.text));
  return ViewResult(0, "");
}

void CViewWnd::DestroyPort(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= ports.size()) return;
  // A reference to the array element, so that setting it to null below empties the place itself
  // and a second call finds nothing to delete.
  CPort*& place = ports[static_cast<std::size_t>(index)];
  if (!place) return;
  place->Fini();
  delete place;
  place = nullptr;
}

void CViewWnd::DestroyAllPorts() {
  for (std::size_t i = 0; i < ports.size(); ++i) DestroyPort(static_cast<std::int32_t>(i));
  std::vector<CPort*>().swap(ports);
}

int CViewWnd::IsChanged() {
  if (isChanged) return isChanged;
  for (CPort* port : ports) {
    // A port's change is copied into the view's own flag, so it is still reported on later calls
    // until DrawFrame clears it.
    if (port && port->IsChanged()) isChanged = 1;
  }
  return isChanged;
}

void CViewWnd::Redraw() {
  // Nothing is drawn here; the flag can be set many times for one frame.
  isChanged = 1;
  if (g_traceLevel > 2) TraceMessage("CViewWnd::Redraw\n");
}

// The node is not owned. DrawInspector reads through the pointer, so it must be set to null before
// the node goes away.
void CViewWnd::SetInspectorNode(PathTree* node) { inspectorNode = node; }

void CViewWnd::SaveUndo() { PostTrackCommand(":TRACK.UNDO.SAVE"); }

void CViewWnd::PostTrackCommand(const char* path) {
  if (!g_manager) return;
  g_manager->writePath(path);
  g_manager->putInt(0);
}

void CViewWnd::OnEditUndo() {
  PostTrackCommand(":TRACK.UNDO.UNDO");
  Redraw();
}

void CViewWnd::OnEditRedo() {
  PostTrackCommand(":TRACK.UNDO.REDO");
  Redraw();
}

CResult CViewWnd::ViewResult(std::int32_t code, const std::string& text) {
  g_viewResult.code = code;
  // The caller gets a copy, while g_viewResult holds the latest result until the next one replaces
  // it.
  g_viewResult.text = text;
  return g_viewResult;
}

void CViewWnd::TraceRenderFailure(long code) {
  // Building a result from the code alone supplies the text for its cause.
  const CResult cause(static_cast<std::int32_t>(code));
  TraceMessage("%s%s\n", render ? render->GetLastErrorText() : "", cause.text.c_str());
}

void CViewWnd::OnInitialUpdate() {
  // Lets a full-screen view draw before any activation message has come, since CanDraw asks for
  // it.
  active = 1;
  TraceMessage("CView::On%s\n", "InitialUpdate");
  CView::OnInitialUpdate();
}

void CViewWnd::OnUpdate(CView* sender, long hint) {
  TraceMessage("CView::OnUpdate(Hint = %d)\n", static_cast<int>(hint));
  CView::OnUpdate(sender, hint);
}

// Non-zero tells the window system that the background is done, so it does not paint over the
// picture between frames.
LRESULT CViewWnd::OnEraseBkgnd() { return 1; }
