/*
 * Turns the scroll events of wxSlider and wxScrollBar controls into WM_HSCROLL and WM_VSCROLL
 * messages for a target window. Each toolkit event sends its code at once; releasing the mouse
 * button or a key then queues one SB_ENDSCROLL if anything was scrolled. The handlers of a control
 * share one state, which tells the end step whether to send and in which direction.
 */
#include "platform/ui/scroll_messages.h"

#include <memory>

#include <wx/scrolbar.h>
#include <wx/slider.h>

#include "platform/ui/key_mapping.h"
#include "platform/ui/menu.h"

namespace {

struct ScrollCode {
  wxEventType type;
  unsigned code;
};

const ScrollCode kScrollCodes[] = {
    {wxEVT_SCROLL_LINEUP, SB_LINEUP},         {wxEVT_SCROLL_LINEDOWN, SB_LINEDOWN},
    {wxEVT_SCROLL_PAGEUP, SB_PAGEUP},         {wxEVT_SCROLL_PAGEDOWN, SB_PAGEDOWN},
    {wxEVT_SCROLL_THUMBRELEASE, SB_THUMBPOSITION}, {wxEVT_SCROLL_THUMBTRACK, SB_THUMBTRACK},
    {wxEVT_SCROLL_TOP, SB_TOP},               {wxEVT_SCROLL_BOTTOM, SB_BOTTOM},
};

// What one control has sent since its last SB_ENDSCROLL.
struct ScrollState {
  bool scrolled = false;
  std::uint32_t message = WM_HSCROLL;
};

}  // namespace

bool SendsScrollMessages(const wxWindow* control) {
  return dynamic_cast<const wxSlider*>(control) || dynamic_cast<const wxScrollBar*>(control);
}

// Call this once per control: a second call would bind a second set of handlers and every message
// would arrive twice.
void HookScrollMessages(wxWindow* control, CWnd* target) {
  if (!SendsScrollMessages(control) || !target) return;
  const HWND targetHandle = target->GetSafeHwnd();
  const auto state = std::make_shared<ScrollState>();
  // The control's window is asked for at every message: a class may take it over.
  const auto send = [control, targetHandle](std::uint32_t message, unsigned code, int position) {
    CWnd* window = CWnd::FromHandle(targetHandle);
    if (!window) return;
    // Only the two thumb codes carry a position, cut to 16 bits: 70000 arrives as 4464.
    const auto high = static_cast<std::uint16_t>(code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0);
    window->SendMessage(message, MAKEWPARAM(static_cast<std::uint16_t>(code), high),
                        reinterpret_cast<LPARAM>(static_cast<HWND>(WrapWx(control))));
  };
  for (const ScrollCode& entry : kScrollCodes) {
    control->Bind(wxEventTypeTag<wxScrollEvent>(entry.type), [send, state, code = entry.code](wxScrollEvent& event) {
      // Skipping lets the toolkit and other handlers still process the event.
      event.Skip();
      state->message = event.GetOrientation() == wxVERTICAL ? WM_VSCROLL : WM_HSCROLL;
      state->scrolled = true;
      send(state->message, code, event.GetPosition());
    });
  }
  // The toolkit finishes its own handling of the release (the thumb's last position)
  // before the end is sent.
  const auto end = [control, send, state, targetHandle](bool mouse) {
    control->CallAfter([control, send, state, targetHandle, mouse] {
      // A key or click that scrolled nothing, such as Tab, sends no end; clearing the flag first
      // keeps one scroll from ending twice.
      if (state->scrolled) {
        state->scrolled = false;
        send(state->message, SB_ENDSCROLL, 0);
      }
      CWnd* window = CWnd::FromHandle(targetHandle);
      // Sliders also report a mouse release, even when the thumb did not move; scroll bars and key
      // releases do not.
      if (!mouse || !window || !dynamic_cast<wxSlider*>(control)) return;
      NMHDR header{WrapWx(control), static_cast<std::uintptr_t>(CommandFromWxId(control->GetId())), NM_RELEASEDCAPTURE};
      window->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    });
  };
  control->Bind(wxEVT_LEFT_UP, [end](wxMouseEvent& event) {
    event.Skip();
    end(true);
  });
  control->Bind(wxEVT_KEY_UP, [end](wxKeyEvent& event) {
    event.Skip();
    end(false);
  });
}
