#include "app/ports/port.h"

CResult g_portResult;
std::int32_t g_nextOrderKey = 100;

CPort::CPort() = default;

CPort::~CPort() { DestroyWindow(); }

int CPort::Create(std::int32_t newIndex, const std::string& newName, CWnd* parent) {
  (void)parent;
  index = newIndex;
  name = newName;
  return 0;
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
  return 0;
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

void CPort::UpdateLayout() {}

LRESULT CPort::OnEraseBkgnd() { return 1; }
