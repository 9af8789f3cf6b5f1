#include "app/ports/bit_port.h"

CBitPort::CBitPort() = default;

CBitPort::~CBitPort() = default;

int CBitPort::Fini() {
  material = nullptr;
  return CPort::Fini();
}

CResult CBitPort::Init(CDskTbl* table) {
  (void)table;
  return CResult(kRenderOwnError);
}

CResult CBitPort::Render() { return CResult(kRenderOwnError); }

int CBitPort::IsReady() { return 0; }

void CBitPort::GetStatusText(std::string& text) { text.clear(); }

void CBitPort::SetFrame(std::int32_t frame) { (void)frame; }
