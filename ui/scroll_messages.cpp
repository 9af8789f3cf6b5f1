#include "ui/scroll_messages.h"

#include <memory>

#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "ui/key_mapping.h"
#include "ui/menu.h"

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
  // Watches the mouse button while a drag or a click goes on: the toolkit tells no
  // release of a scroll bar.
  wxTimer release;
};

// Polls the mouse button this often while it is held on a control.
constexpr int kReleasePollMs = 20;

bool SendsScrollMessages(const wxWindow* control) {
  return dynamic_cast<const wxSlider*>(control) || dynamic_cast<const wxScrollBar*>(control);
}

}  // namespace

void HookScrollMessages(wxWindow* control, CWnd* target) {
  if (!SendsScrollMessages(control) || !target) return;
  const HWND targetHandle = target->GetSafeHwnd();
  const auto state = std::make_shared<ScrollState>();
  // The control's window is asked for at every message: a class may take it over.
  const auto send = [targetHandle](std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (CWnd* window = CWnd::FromHandle(targetHandle)) window->SendMessage(message, wParam, lParam);
  };
  const auto scroll = [control, send](std::uint32_t message, unsigned code, int position) {
    const auto high = static_cast<std::uint16_t>(code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0);
    send(message, MAKEWPARAM(static_cast<std::uint16_t>(code), high),
         reinterpret_cast<LPARAM>(static_cast<HWND>(WrapWx(control))));
  };
  // The scroll bindings own the state and the state owns the timer: the timer's handler
  // holds the state weakly.
  const std::weak_ptr<ScrollState> weak = state;
  const auto endScroll = [scroll, weak] {
    const auto held = weak.lock();
    if (!held) return;
    held->release.Stop();
    if (!held->scrolled) return;
    held->scrolled = false;
    scroll(held->message, SB_ENDSCROLL, 0);
  };
  state->release.Bind(wxEVT_TIMER, [endScroll](wxTimerEvent&) {
    if (!wxGetMouseState().LeftIsDown()) endScroll();
  });
  for (const ScrollCode& entry : kScrollCodes) {
    control->Bind(wxEventTypeTag<wxScrollEvent>(entry.type), [scroll, state, code = entry.code](wxScrollEvent& event) {
      event.Skip();
      state->message = event.GetOrientation() == wxVERTICAL ? WM_VSCROLL : WM_HSCROLL;
      state->scrolled = true;
      scroll(state->message, code, event.GetPosition());
      if (wxGetMouseState().LeftIsDown() && !state->release.IsRunning()) state->release.Start(kReleasePollMs);
    });
  }
  // A key step ends when its key comes up; the toolkit finishes its own handling of the
  // key first.
  control->Bind(wxEVT_KEY_UP, [control, endScroll](wxKeyEvent& event) {
    event.Skip();
    control->CallAfter(endScroll);
  });
  // A slider also tells of every mouse release on it, after the end of its drag.
  if (!dynamic_cast<wxSlider*>(control)) return;
  control->Bind(wxEVT_LEFT_UP, [control, endScroll, send](wxMouseEvent& event) {
    event.Skip();
    control->CallAfter([control, endScroll, send] {
      endScroll();
      NMHDR header{WrapWx(control), static_cast<std::uintptr_t>(CommandFromWxId(control->GetId())), NM_RELEASEDCAPTURE};
      send(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    });
  });
}
