// Scroll messages of sliders and scroll bars. The toolkit's scroll events become
// WM_HSCROLL or WM_VSCROLL (by the control's orientation) with the scroll code in
// wParam's low word, the position in its high word for SB_THUMBTRACK and
// SB_THUMBPOSITION (0 for the other codes), and the control in lParam. When a drag, a
// click or a key step ends (the mouse button or the key comes up) SB_ENDSCROLL follows
// once, so that handlers acting on the end see it; after a mouse release a slider also
// sends WM_NOTIFY NM_RELEASEDCAPTURE.
#pragma once

#include "ui/wnd.h"

class wxWindow;

// Scroll codes; a slider's TB_ codes have the same numbers.
constexpr unsigned SB_LINEUP = 0;
constexpr unsigned SB_LINEDOWN = 1;
constexpr unsigned SB_PAGEUP = 2;
constexpr unsigned SB_PAGEDOWN = 3;
constexpr unsigned SB_THUMBPOSITION = 4;
constexpr unsigned SB_THUMBTRACK = 5;
constexpr unsigned SB_TOP = 6;
constexpr unsigned SB_BOTTOM = 7;
constexpr unsigned SB_ENDSCROLL = 8;
constexpr unsigned TB_LINEUP = SB_LINEUP;
constexpr unsigned TB_LINEDOWN = SB_LINEDOWN;
constexpr unsigned TB_PAGEUP = SB_PAGEUP;
constexpr unsigned TB_PAGEDOWN = SB_PAGEDOWN;
constexpr unsigned TB_THUMBPOSITION = SB_THUMBPOSITION;
constexpr unsigned TB_THUMBTRACK = SB_THUMBTRACK;
constexpr unsigned TB_TOP = SB_TOP;
constexpr unsigned TB_BOTTOM = SB_BOTTOM;
constexpr unsigned TB_ENDTRACK = SB_ENDSCROLL;

constexpr std::uint32_t NM_RELEASEDCAPTURE = 0u - 16u;

// Sends the scroll messages of `control` to `target` from now on; nothing for a control
// that sends none.
void HookScrollMessages(wxWindow* control, CWnd* target);
