#include "app/ports/port_3d.h"

C3DPort::C3DPort() = default;

C3DPort::~C3DPort() { C3DPort::Fini(); }

int C3DPort::Fini() { return CPort::Fini(); }

CResult C3DPort::Init(CDskTbl* table) {
  (void)table;
  return CResult(kRenderOwnError);
}

CResult C3DPort::Render() { return CResult(kRenderOwnError); }

int C3DPort::IsReady() { return 0; }

void C3DPort::GetStatusText(std::string& text) { text.clear(); }

int C3DPort::IsChanged() { return 0; }

void C3DPort::OnLButtonUp() {}

void C3DPort::OnLButtonDown() {}

void C3DPort::OnRButtonUp() {}

void C3DPort::OnRButtonDown() {}

void C3DPort::OnMouseMove() {}

void C3DPort::OnMouseWheel(std::int16_t delta) { (void)delta; }

void C3DPort::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
  (void)key, (void)repeatCount, (void)flags;
}

void C3DPort::OnLButtonDblClk() {}
