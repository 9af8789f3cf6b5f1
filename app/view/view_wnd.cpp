#include "app/view/view_wnd.h"

#include "base/trace.h"

CViewWnd* g_view = nullptr;
CResult g_viewResult;
FloatRing g_frameTimes;
std::uint32_t g_lastFrameTime = 0;

CViewWnd::CViewWnd() {
  g_view = this;
  TraceMessage("CView::On%s\n", "Consructor");
}

CViewWnd::~CViewWnd() {
  ReleasePrintState();
  g_viewResult = CResult();
  g_view = nullptr;
  TraceMessage("CView::On%s\n", "Destructor");
}

CResult CViewWnd::SetRender(IRender* newRender, IRender2* newRender2) {
  render = newRender;
  render2 = newRender2;
  return CResult(kRenderOwnError);
}

void CViewWnd::ReleaseRender() {
  render = nullptr;
  render2 = nullptr;
}

CResult CViewWnd::CreatePort(std::int32_t index, const std::string& name, CPort* port, CDskTbl* table) {
  (void)index, (void)name, (void)port, (void)table;
  return CResult(kRenderOwnError);
}

void CViewWnd::DestroyPort(std::int32_t index) { (void)index; }

void CViewWnd::DestroyAllPorts() {}

int CViewWnd::IsChanged() { return isChanged; }

void CViewWnd::Redraw() { isChanged = 1; }

CResult CViewWnd::DrawFrame() { return CResult(kRenderOwnError); }

CResult CViewWnd::DrawOverlayText(const std::string& text, std::int32_t x, std::int32_t y, COLORREF colour) {
  (void)text, (void)x, (void)y, (void)colour;
  return CResult(kRenderOwnError);
}

void CViewWnd::DrawInspector(std::int32_t width, std::int32_t height) { (void)width, (void)height; }

void CViewWnd::SetGdiMode(std::int32_t on) { (void)on; }

void CViewWnd::SetInspectorNode(PathTree* node) { inspectorNode = node; }

void CViewWnd::SaveUndo() {}

int CViewWnd::OnKeyDown(const MSG& msg) {
  (void)msg;
  return 0;
}

void CViewWnd::OnDraw(CDC* dc) { (void)dc; }

void CViewWnd::OnInitialUpdate() { CView::OnInitialUpdate(); }

void CViewWnd::OnUpdate(CView* sender, long hint) { CView::OnUpdate(sender, hint); }

void CViewWnd::OnActivateView(bool activate, CView* activated, CView* deactivated) {
  CView::OnActivateView(activate, activated, deactivated);
}

bool CViewWnd::OnPreparePrinting(CPrintInfo* info) {
  (void)info;
  return false;
}

void CViewWnd::OnBeginPrinting(CDC* dc, CPrintInfo* info) { (void)dc, (void)info; }

void CViewWnd::OnPrint(CDC* dc, CPrintInfo* info) { (void)dc, (void)info; }

void CViewWnd::OnEndPrinting(CDC* dc, CPrintInfo* info) { (void)dc, (void)info; }

void CViewWnd::OnMove(int x, int y) { (void)x, (void)y; }

void CViewWnd::OnSize(unsigned type, int cx, int cy) { (void)type, (void)cx, (void)cy; }

LRESULT CViewWnd::OnEraseBkgnd() { return 1; }

void CViewWnd::OnPrintPreview() {}

void CViewWnd::OnEditUndo() {}

void CViewWnd::OnEditRedo() {}

CImageBuf* CViewWnd::QueryPrintPicture(unsigned identifier) {
  (void)identifier;
  return nullptr;
}

void CViewWnd::ReleasePrintState() {
  printBits.clear();
  printHeader = dib::InfoHeader{};
}
