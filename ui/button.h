// Push buttons of a dialog's resource taken over with SubclassDlgItem, so that a class
// of its own handles their messages (mouse buttons, timers) before the button's own
// handling, which runs when the handler ends in DefWindowProc. A click still reaches
// the dialog as WM_COMMAND BN_CLICKED. A button can show an icon of the resource file;
// it then has BS_ICON and shows the icon alone (its text is kept, not drawn).
#pragma once

#include <cstdint>

#include "ui/resources.h"
#include "ui/wnd.h"

constexpr std::uint32_t BS_ICON = 0x0040;

class CButton : public CWnd {
 public:
  // Shows `icon` on the button (null: none); answers the icon shown before.
  HICON SetIcon(HICON icon);
  HICON GetIcon() const { return icon_; }

 private:
  HICON icon_ = nullptr;
};
