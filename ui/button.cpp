#include "ui/button.h"

#include <utility>

#include <wx/anybutton.h>
#include <wx/icon.h>

HICON CButton::SetIcon(HICON icon) {
  auto* button = dynamic_cast<wxAnyButton*>(GetWxWindow());
  if (!button) return nullptr;
  button->SetBitmap(icon ? wxBitmap(*icon) : wxNullBitmap);
  // A missing icon leaves the text showing rather than an empty button.
  if (icon) ModifyStyle(0, BS_ICON);
  return std::exchange(icon_, icon);
}
