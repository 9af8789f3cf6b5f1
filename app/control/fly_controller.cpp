#include "app/control/fly_controller.h"

#include "bus/vxq_manager.h"

IFlyController::IFlyController(VXQManager& bus) : bus_(bus) {}

IFlyController::~IFlyController() noexcept(false) = default;

int IFlyController::systemMessage(MSG* msg) {
  (void)msg;
  return 0;
}

int IFlyController::onMessage() { return 0; }

int IFlyController::onCycle() { return 0; }

void IFlyController::OnLButtonDown() {}

void IFlyController::OnLButtonUp() {}

void IFlyController::OnRButtonDown() {}

void IFlyController::OnRButtonUp() {}

void IFlyController::OnMouseMove() {}

void IFlyController::OnMouseWheel(std::int16_t delta) { (void)delta; }

void IFlyController::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
  (void)key, (void)repeatCount, (void)flags;
}

void IFlyController::SampleMouse(POINT& point) { point = POINT{}; }

int IFlyController::IsChanged() { return flying; }

void IFlyController::ResetMouse() {}

void IFlyController::UpdateCursor() {}
