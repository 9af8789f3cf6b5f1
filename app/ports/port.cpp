/*
 * Gives each port its child window, its pixel rectangle and its place among its siblings. Create
 * clamps the fractional rectangle, converts it with LayoutIn and makes the window; UpdateLayout
 * repeats the conversion for the parent's current size. Init and Render succeed without doing
 * anything until a derived port overrides them. The result helpers share g_portResult, so each new
 * result replaces the last one there.
 */
#include "app/ports/port.h"

#include <algorithm>

#include "platform/window_messages.h"

CResult g_portResult;
std::int32_t g_nextOrderKey = 100;

CPort::CPort() {
  AddMessage(WM_ERASEBKGND, [this](WPARAM, LPARAM) { return OnEraseBkgnd(); });
}

CPort::~CPort() { DestroyWindow(); }

RECT CPort::LayoutIn(const RECT& client) const {
  const float width = static_cast<float>(client.right - client.left);
  const float height = static_cast<float>(client.bottom - client.top);
  RECT rect;
  // The size is converted apart from the position. In a client area 800 wide, left 0.25 and right
  // 0.75 give a start of 200 and a width of 400, so right is 600.
  rect.left = static_cast<std::int32_t>(width * left + static_cast<float>(client.left));
  rect.top = static_cast<std::int32_t>(height * top + static_cast<float>(client.top));
  rect.right = rect.left + static_cast<std::int32_t>((right - left) * width);
  rect.bottom = rect.top + static_cast<std::int32_t>((bottom - top) * height);
  return rect;
}

int CPort::Create(std::int32_t newIndex, const std::string& newName, CWnd* parent) {
  index = newIndex;
  name = newName;
  right = std::min(right, 1.0f);
  bottom = std::min(bottom, 1.0f);
  left = std::max(left, 0.0f);
  top = std::max(top, 0.0f);
  // A rectangle lying wholly outside the parent is caught here too: left 1.2 with right cut to 1.0
  // counts as empty, and no window is made.
  if (left >= right || top >= bottom || !parent) return 0;
  pixelRect = LayoutIn(parent->GetClientRect());
  if (!CreateChild(parent, name, pixelRect, 0)) return 0;
  // Key 0 leaves the window where its creation put it in the z-order.
  return orderKey != 0 ? SetOrder(orderKey) : 1;
}

int CPort::Fini() { return DestroyWindow() ? 1 : 0; }

CResult CPort::Init(CDskTbl* table) {
  (void)table;
  return CResult();
}

CResult CPort::Render() { return CResult(); }

int CPort::IsReady() { return index >= 0 && GetSafeHwnd() ? 1 : 0; }

void CPort::GetStatusText(std::string& text) { text.clear(); }

int CPort::IsChanged() { return 0; }

int CPort::SetOrder(std::int32_t key) {
  orderKey = key;
  // Without a window the key is just stored, and Create applies it later.
  if (!GetSafeHwnd()) return 1;
  // Siblings from the bottom of the z-order upward; the port goes directly below the
  // first sibling whose key exceeds its own, above one whose key it reaches.
  CWnd* bottomMost = GetWindow(GW_HWNDLAST);
  for (CWnd* sibling = bottomMost; sibling; sibling = sibling->GetWindow(GW_HWNDPREV)) {
    if (sibling == this) continue;
    auto* below = dynamic_cast<CPort*>(sibling);
    if (!below) return 0;
    CWnd* above = sibling->GetWindow(GW_HWNDPREV);
    if (above == this) above = GetWindow(GW_HWNDPREV);
    // With siblings keyed 10, 20, 30 and key 25, the step at 10 finds 20 above it and goes on; at
    // 20 the next one is 30, so the port is placed directly below 30.
    if (key < below->orderKey) continue;
    if (!above) return SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) ? 1 : 0;
    auto* abovePort = dynamic_cast<CPort*>(above);
    // A window above that is not a port gives no place here; the next step of the loop reaches it
    // and returns 0.
    if (abovePort && key < abovePort->orderKey)
      return SetWindowPos(above->GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) ? 1 : 0;
  }
  return 1;
}

std::int32_t CPort::GetOrder() { return orderKey; }

void CPort::SetRender(IRender* newRender, IRender2* newRender2) {
  render = newRender;
  render2 = newRender2;
}

void CPort::SetRect(float newLeft, float newTop, float newRight, float newBottom) {
  left = newLeft;
  top = newTop;
  right = newRight;
  bottom = newBottom;
  UpdateLayout();
}

void CPort::UpdateLayout() {
  // IsReady is virtual, so a derived port that is not yet set up is not moved; its fractions are
  // kept all the same.
  if (!IsReady()) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  pixelRect = LayoutIn(parent->GetClientRect());
  MoveWindow(pixelRect, false);
}

CResult CPort::Outcome(std::int32_t code, const std::string& text) {
  g_portResult.code = code;
  g_portResult.text = text;
  return g_portResult;
}

CResult CPort::CauseFailure(std::int32_t code) {
  g_portResult.code = code;
  g_portResult.Describe(g_portResult.text);
  return g_portResult;
}

CResult CPort::RendererFailure(const char* line) {
  return Outcome(kRenderOwnError, std::string(line) + (render ? render->GetLastErrorText() : ""));
}

LRESULT CPort::OnEraseBkgnd() { return 1; }
