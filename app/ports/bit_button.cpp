#include "app/ports/bit_button.h"

CBitButton::CBitButton() = default;

CBitButton::~CBitButton() = default;

void CBitButton::GetStatusText(std::string& text) { text.clear(); }

void CBitButton::Fire() {}

void CBitButton::SetPressed(std::int32_t value) { pressed = value; }

void CBitButton::OnLButtonDown() {}

void CBitButton::OnLButtonUp() {}
