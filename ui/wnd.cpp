#include "ui/wnd.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/spinbutt.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "ui/input_state.h"
#include "ui/key_mapping.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "ui/paint_context.h"
#include "ui/spin_button_ctrl.h"
#include "ui/text_codepage.h"
#include "ui/window_styles.h"

namespace {

struct Registry {
  std::unordered_set<const CWnd*> live;
  std::unordered_map<wxWindow*, CWnd*> byWx;
};

Registry& Windows() {
  static Registry registry;
  return registry;
}

// Toolkit windows are deleted outside their own handlers: the loop deletes them later.
void DeleteLater(wxWindow* window) {
  window->Hide();
  if (!wxPendingDelete.Member(window)) wxPendingDelete.Append(window);
}

LPARAM SizeLParam(const wxSize& size) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(size.x) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(size.y) & 0xFFFF) << 16));
}

std::uint32_t MouseFlags(const wxMouseEvent& event) {
  return MouseKeyFlags({event.LeftIsDown(), event.RightIsDown(), event.MiddleIsDown(),
                        event.ShiftDown(), event.ControlDown()});
}

// The modifiers as the key event saw them (the toolkit may keep a modifier's own key).
void NoteModifiers(const wxKeyEvent& event) {
  SetAsyncKeyState(VK_SHIFT, event.ShiftDown());
  SetAsyncKeyState(VK_CONTROL, event.RawControlDown());
  SetAsyncKeyState(VK_MENU, event.AltDown());
}

struct ButtonMessage {
  wxEventType type;
  std::uint32_t message;
  int virtualKey;
  bool down;
};

const std::vector<ButtonMessage>& ButtonMessages() {
  static const std::vector<ButtonMessage> table = {
      {wxEVT_LEFT_DOWN, WM_LBUTTONDOWN, VK_LBUTTON, true},
      {wxEVT_LEFT_UP, WM_LBUTTONUP, VK_LBUTTON, false},
      {wxEVT_LEFT_DCLICK, WM_LBUTTONDBLCLK, VK_LBUTTON, true},
      {wxEVT_RIGHT_DOWN, WM_RBUTTONDOWN, VK_RBUTTON, true},
      {wxEVT_RIGHT_UP, WM_RBUTTONUP, VK_RBUTTON, false},
      {wxEVT_RIGHT_DCLICK, WM_RBUTTONDBLCLK, VK_RBUTTON, true},
      {wxEVT_MIDDLE_DOWN, WM_MBUTTONDOWN, VK_MBUTTON, true},
      {wxEVT_MIDDLE_UP, WM_MBUTTONUP, VK_MBUTTON, false},
      {wxEVT_MIDDLE_DCLICK, WM_MBUTTONDBLCLK, VK_MBUTTON, true},
  };
  return table;
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (lightParent_) {
    auto& siblings = lightParent_->lightChildren_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (CWnd* host = LightHost(); host && host->lightFocus_ == this) host->lightFocus_ = nullptr;
  }
  for (CWnd* child : lightChildren_) child->lightParent_ = nullptr;  // orphans stay unregistered
  Registry& registry = Windows();
  registry.live.erase(this);
  if (wx_) {
    registry.byWx.erase(wx_);
    KillWindowTimers(this);
    DeleteLater(wx_);
    wx_ = nullptr;
  }
}

HWND CWnd::GetSafeHwnd() const { return wx_ || lightParent_ ? const_cast<CWnd*>(this) : nullptr; }

CWnd* CWnd::FromHandle(HWND hwnd) {
  auto* window = static_cast<CWnd*>(hwnd);
  return hwnd && Windows().live.count(window) ? window : nullptr;
}

CWnd* WndFromWx(wxWindow* window) {
  const auto& byWx = Windows().byWx;
  const auto found = byWx.find(window);
  return found == byWx.end() ? nullptr : found->second;
}

namespace {

// A toolkit window the layer met without a class of its own (controls), made with the
// styles of its template; its input stays with the toolkit, and it goes away with the
// toolkit window. Spin buttons get the spin button's class, so that they step and
// show their position in a buddy without any code of the dialog's.
template <class Base>
class StandIn : public Base {
 public:
  StandIn(wxWindow* window, std::uint32_t style) { this->AttachStandIn(window, style); }

 protected:
  void PostNcDestroy() override { delete this; }
};

}  // namespace

CWnd* WrapWx(wxWindow* window, std::uint32_t templateStyle) {
  if (!window) return nullptr;
  if (CWnd* known = WndFromWx(window)) return known;
  if (dynamic_cast<wxSpinButton*>(window)) return new StandIn<CSpinButtonCtrl>(window, templateStyle);
  return new StandIn<CWnd>(window, templateStyle);
}

void CWnd::AttachStandIn(wxWindow* window, std::uint32_t style) {
  standIn_ = true;
  // The template's styles add to those the toolkit window was made with.
  style_ = style | StyleWithToolkit(window, 0);
  AttachWx(window, false);
  ApplyStyleToToolkit(window, style_);
  PreSubclassWindow();
}

bool CWnd::SubclassDlgItem(int id, CWnd* parent) {
  wxWindow* owner = parent ? parent->GetWxWindow() : nullptr;
  wxWindow* control = owner ? owner->FindWindow(WxIdFromCommand(static_cast<unsigned>(id))) : nullptr;
  if (!control || control == owner || GetSafeHwnd()) return false;
  if (CWnd* known = WndFromWx(control)) {
    // The stand-in made when the control was first met gives way; its styles stay.
    if (!known->standIn_) return false;
    style_ = known->style_;
    known->DetachWx();
    delete known;
  }
  AttachWx(control, false);
  HookSubclassInput();
  PreSubclassWindow();
  return true;
}

// The mouse buttons and the painting of a subclassed control reach its WindowProc at
// once (a modal dialog's loop does not wait for the queue); the toolkit handles them
// afterwards only when the window's handling ended in DefWindowProc. The pointer moving
// over the control asks it for its cursor.
void CWnd::HookSubclassInput() {
  wxWindow* window = wx_;
  for (const ButtonMessage& button : ButtonMessages()) {
    window->Bind(wxEventTypeTag<wxMouseEvent>(button.type), [this, window, button](wxMouseEvent& event) {
      if (WndFromWx(window) != this) return event.Skip();
      SetAsyncKeyState(button.virtualKey, button.down);
      defaulted_ = false;
      WindowProc(button.message, MouseFlags(event), PointLParam(event.GetX(), event.GetY()));
      if (defaulted_) event.Skip();
    });
  }
  window->Bind(wxEVT_PAINT, [this, window](wxPaintEvent& event) {
    if (WndFromWx(window) != this) return event.Skip();
    defaulted_ = false;
    {
      PaintContext scope(this, window);
      WindowProc(WM_PAINT, 0, 0);
    }
    if (defaulted_) event.Skip();
  });
  window->Bind(wxEVT_MOTION, [this, window](wxMouseEvent& event) {
    event.Skip();
    if (WndFromWx(window) != this) return;
    CursorRequest request(window);
    WindowProc(WM_SETCURSOR, reinterpret_cast<WPARAM>(this), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  });
}

std::uint32_t CWnd::GetStyle() const { return StyleWithToolkit(wx_, style_); }

bool CWnd::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  if (!GetSafeHwnd()) return false;
  style_ = (GetStyle() & ~remove) | add;
  if (wx_) ApplyStyleToToolkit(wx_, style_);
  return true;
}

void CWnd::AddMessage(std::uint32_t message, MessageHandler handler) {
  messages_.emplace(message, std::move(handler));
}

LRESULT CWnd::WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  const auto found = messages_.find(message);
  if (found != messages_.end()) {
    const MessageHandler handler = found->second;  // may replace its own entry
    return handler(wParam, lParam);
  }
  if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
  LRESULT result = 0;
  if (message == WM_NOTIFY && OnNotify(wParam, lParam, &result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(std::uint32_t message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow();
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL) || message == WM_PAINT) defaulted_ = true;
  return 0;
}

bool CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return false;
  for (const NotifyEntry& entry : notifyHandlers_) {
    if (entry.controlId == header->idFrom && entry.code == header->code) {
      const NotifyHandler handler = entry.handler;
      *result = 0;
      handler(header, result);
      return true;
    }
  }
  return false;
}

void CWnd::AddNotifyHandler(unsigned controlId, std::uint32_t code, NotifyHandler handler) {
  notifyHandlers_.push_back({controlId, code, std::move(handler)});
}

bool CWnd::PreTranslateMessage(MSG*) { return false; }

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const unsigned id = LOWORD(wParam);
  const unsigned code = HIWORD(wParam);
  if (code != 0) {
    for (const Notify& notify : notifies_) {
      if (notify.controlId == id && notify.code == code) {
        const std::function<void()> handler = notify.handler;
        handler();
        return true;
      }
    }
    return false;
  }
  if (lParam == 0) {
    // A menu item or an accelerator: a command its update handler disables is ignored.
    CCmdUI state(id);
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state);
    if (!state.m_bEnabled) return true;
  }
  return OnCmdMsg(id, CN_COMMAND, nullptr);
}

LRESULT CWnd::SendMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

bool CWnd::PostMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = this;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = TickMs();
  PostQueuedMessage(msg);
  return true;
}

void CWnd::PostInput(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = this;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = TickMs();
  GetCursorPos(msg.pt);
  PostQueuedMessage(msg);
}

void CWnd::AttachWx(wxWindow* window, bool postInput) {
  wx_ = window;
  Registry& registry = Windows();
  registry.live.insert(this);
  registry.byWx[window] = this;
  HookEvents(postInput);
  NoteNormalRect();
}

void CWnd::RegisterLightweight() { Windows().live.insert(this); }

void CWnd::UnregisterLightweight() {
  Windows().live.erase(this);
  KillWindowTimers(this);
}

void CWnd::DetachWx() {
  if (!wx_) return;
  Registry& registry = Windows();
  registry.byWx.erase(wx_);
  registry.live.erase(this);
  KillWindowTimers(this);
  wx_ = nullptr;
}

void CWnd::AddNotify(unsigned controlId, unsigned code, std::function<void()> handler) {
  notifies_.push_back({controlId, code, std::move(handler)});
}

// The windows of the layer below `window`, also under toolkit windows of their own.
void DestroyChildWindows(wxWindow* window) {
  const wxWindowList children = window->GetChildren();
  for (wxWindow* child : children) {
    if (CWnd* wnd = WndFromWx(child)) {
      wnd->DestroySequence(false);
    } else {
      DestroyChildWindows(child);
    }
  }
}

// Windows order: WM_DESTROY to the window, then to its children; WM_NCDESTROY to the
// children, then to the window; the toolkit window is deleted afterwards.
bool CWnd::DestroyWindow() {
  if (lightParent_) {
    DestroyLightweight();
    return true;
  }
  if (!wx_) return false;
  DestroySequence(true);
  return true;
}

void CWnd::DestroySequence(bool deleteToolkitWindow) {
  wxWindow* window = wx_;
  WindowProc(WM_DESTROY, 0, 0);
  DestroyLightChildren();
  DestroyChildWindows(window);
  if (GetCapture() == this) ReleaseCapture();
  Registry& registry = Windows();
  registry.byWx.erase(window);
  registry.live.erase(this);
  KillWindowTimers(this);
  wx_ = nullptr;
  if (deleteToolkitWindow) DeleteLater(window);
  WindowProc(WM_NCDESTROY, 0, 0);
  PostNcDestroy();  // may delete this
}

void CWnd::OnWxDestroyed() {
  // The toolkit destroyed the window by itself (its parent went away).
  wxWindow* window = wx_;
  WindowProc(WM_DESTROY, 0, 0);
  Registry& registry = Windows();
  registry.byWx.erase(window);
  registry.live.erase(this);
  KillWindowTimers(this);
  wx_ = nullptr;
  WindowProc(WM_NCDESTROY, 0, 0);
  PostNcDestroy();
}

void CWnd::HookEvents(bool postInput) {
  wxWindow* w = wx_;
  // A toolkit window outlives its CWnd until the loop deletes it: its events then
  // reach nobody.
  const auto Guarded = [this](wxWindow* window, const auto& type, auto handler) {
    window->Bind(type, [this, window, handler](auto& event) {
      if (WndFromWx(window) != this) {
        event.Skip();
        return;
      }
      handler(event);
    });
  };
  if (postInput) {
    Guarded(w, wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
      NoteModifiers(event);
      const std::uint32_t keysym = event.GetRawKeyCode();
      const std::uint32_t vk = VirtualKeyFromKeysym(keysym);
      if (vk != 0) {
        const bool wasDown = GetAsyncKeyState(static_cast<int>(vk)) != 0;
        SetAsyncKeyState(static_cast<int>(vk), true);
        const bool system = event.AltDown() || vk == VK_F10;
        KeyTarget()->PostInput(system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk,
                  KeyMessageLParam(event.GetRawKeyFlags(), keysym, false, wasDown, event.AltDown()));
      }
      event.Skip();  // lets the toolkit produce the character
    });
    Guarded(w, wxEVT_KEY_UP, [this](wxKeyEvent& event) {
      NoteModifiers(event);
      const std::uint32_t keysym = event.GetRawKeyCode();
      const std::uint32_t vk = VirtualKeyFromKeysym(keysym);
      if (vk != 0) {
        SetAsyncKeyState(static_cast<int>(vk), false);
        const bool system = event.AltDown() || vk == VK_F10;
        KeyTarget()->PostInput(system ? WM_SYSKEYUP : WM_KEYUP, vk,
                  KeyMessageLParam(event.GetRawKeyFlags(), keysym, true, true, event.AltDown()));
      }
      event.Skip();
    });
    Guarded(w, wxEVT_CHAR, [this](wxKeyEvent& event) {
      const wxChar ch = event.GetUnicodeKey();
      if (ch != WXK_NONE && ch <= 0xFF) {
        KeyTarget()->PostInput(event.AltDown() ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), 1);
      }
    });
    for (const ButtonMessage& button : ButtonMessages()) {
      Guarded(w, wxEventTypeTag<wxMouseEvent>(button.type), [this, button](wxMouseEvent& event) {
        SetAsyncKeyState(button.virtualKey, button.down);
        if (button.down && wx_ && wx_->AcceptsFocus() && !wx_->HasFocus()) wx_->SetFocus();
        RouteMouse(button.message, MouseFlags(event), event.GetX(), event.GetY());
        event.Skip();
      });
    }
    Guarded(w, wxEVT_MOTION, [this](wxMouseEvent& event) {
      RouteMouse(WM_MOUSEMOVE, MouseFlags(event), event.GetX(), event.GetY());
      event.Skip();
    });
    Guarded(w, wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
      const int delta = event.GetWheelDelta() > 0
                            ? event.GetWheelRotation() * 120 / event.GetWheelDelta()
                            : event.GetWheelRotation();
      const wxPoint screen = wx_->ClientToScreen(event.GetPosition());
      KeyTarget()->PostInput(WM_MOUSEWHEEL, WheelWParam(MouseFlags(event), delta),
                             PointLParam(screen.x, screen.y));
    });
  }
  Guarded(w, wxEVT_SIZE, [this](wxSizeEvent& event) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
    const WPARAM kind = top && top->IsIconized()   ? SIZE_MINIMIZED
                        : top && top->IsMaximized() ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED;
    NoteNormalRect();
    WindowProc(WM_SIZE, kind, SizeLParam(wx_->GetClientSize()));
    event.Skip();
  });
  Guarded(w, wxEVT_MOVE, [this](wxMoveEvent& event) {
    // The client area's origin: on the screen for a top-level window, else in the
    // parent's client area.
    const wxPoint origin = wx_->IsTopLevel() ? wx_->GetPosition() + wx_->GetClientAreaOrigin()
                                             : wx_->GetPosition();
    NoteNormalRect();
    WindowProc(WM_MOVE, 0, PointLParam(origin.x, origin.y));
    event.Skip();
  });
  Guarded(w, wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    WindowProc(WM_ACTIVATE, event.GetActive() ? WA_ACTIVE : WA_INACTIVE, 0);
    event.Skip();
  });
  Guarded(w, wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    WindowProc(WM_SETFOCUS, 0, 0);
    event.Skip();
  });
  Guarded(w, wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    WindowProc(WM_KILLFOCUS, 0, 0);
    event.Skip();
  });
  // Windows whose input stays with the toolkit (dialogs, controls) also paint themselves.
  if (postInput) {
    Guarded(w, wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(wx_);
      PaintContext scope(this, &dc);
      WindowProc(WM_PAINT, 0, 0);
    });
    Guarded(w, wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& event) {
      if (WindowProc(WM_ERASEBKGND, 0, 0) == 0) event.Skip();
    });
  }
  Guarded(w, wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();  // the window destroys itself when it agrees
    WindowProc(WM_CLOSE, 0, 0);
  });
  Guarded(w, wxEVT_DROP_FILES, [this](wxDropFilesEvent& event) {
    std::vector<std::string> files;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) {
      files.emplace_back(event.GetFiles()[i].utf8_str());
    }
    const HDROP drop = &files;
    WindowProc(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  });
  Guarded(w, wxEVT_DESTROY, [this, w](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == w) OnWxDestroyed();
    event.Skip();
  });
}

bool CWnd::ShowWindow(int showCommand) {
  if (lightParent_) {
    const bool wasVisible = lightVisible_;
    lightVisible_ = showCommand != SW_HIDE;
    lightParent_->Invalidate();
    return wasVisible;
  }
  if (!wx_) return false;
  const bool wasVisible = wx_->IsShown();
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
  switch (showCommand) {
    case SW_HIDE:
      wx_->Show(false);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      NoteNormalRect();
      leavingNormal_ = top != nullptr;
      wx_->Show(true);
      if (top) top->Iconize(true);
      break;
    case SW_SHOWMAXIMIZED:
      NoteNormalRect();
      leavingNormal_ = top != nullptr;
      wx_->Show(true);
      if (top) top->Maximize(true);
      break;
    case SW_RESTORE:
      // A minimised window comes back as it was before (maximised or not); a maximised
      // one goes back to its normal rectangle.
      leavingNormal_ = false;
      wx_->Show(true);
      if (top && top->IsIconized()) {
        // The window manager may place a window anew when it maps it again: a frame
        // that was normal goes back to its normal rectangle once it is shown.
        restoringNormal_ = !top->IsMaximized();
        top->Iconize(false);
      } else if (top && top->IsMaximized()) {
        RestoreNormalRect(top);
      }
      break;
    case SW_SHOWNORMAL:
      leavingNormal_ = false;
      wx_->Show(true);
      if (top && top->IsIconized()) {
        restoringNormal_ = true;
        top->Iconize(false);
      }
      if (top && top->IsMaximized()) RestoreNormalRect(top);
      break;
    default:
      wx_->Show(true);
      break;
  }
  return wasVisible;
}

void CWnd::NoteNormalRect() {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
  if (!top) return;
  if (top->IsIconized() || top->IsMaximized()) {
    leavingNormal_ = false;
    return;
  }
  // Moves and sizes between asking to minimise or maximise and getting there may be
  // half done (the window manager carries the request out in its own time).
  if (leavingNormal_) return;
  if (restoringNormal_) {
    // The window manager has let go of the maximised state and put the window where it
    // kept it; the normal rectangle may have been set since.
    restoringNormal_ = false;
    const RECT now = GetWindowRect();
    if (now.left != normalRect_.left || now.top != normalRect_.top || now.right != normalRect_.right ||
        now.bottom != normalRect_.bottom) {
      MoveWindow(normalRect_, true);
    }
    return;
  }
  normalRect_ = GetWindowRect();
}

void CWnd::RestoreNormalRect(wxTopLevelWindow* top) {
  // The toolkit's restore only raises the window: leaving the maximised state is asked
  // of the window manager, and the move to the normal rectangle follows once it is done
  // (a move before would be measured with the maximised window's borders).
  restoringNormal_ = true;
  top->Maximize(false);
}

bool CWnd::IsWindowVisible() const {
  if (lightParent_) return lightVisible_ && lightParent_->IsWindowVisible();
  return wx_ && wx_->IsShown();
}

bool CWnd::IsIconic() const {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
  if (top) return top->IsIconized();
  CWnd* parent = GetParent();
  return parent && parent->IsIconic();
}

bool CWnd::IsZoomed() const {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
  return top && top->IsMaximized();
}

void CWnd::UpdateWindow() {
  if (wx_) wx_->Update();
}

void CWnd::Invalidate() {
  if (wxWindow* host = GetHostWx()) host->Refresh(false);
}

void CWnd::MoveWindow(int x, int y, int width, int height, bool repaint) {
  if (lightParent_) {
    lightRect_ = RECT{x, y, x + width, y + height};
    WindowProc(WM_SIZE, SIZE_RESTORED, PointLParam(width, height));
    if (repaint) lightParent_->Invalidate();
    return;
  }
  if (!wx_) return;
  wx_->SetSize(x, y, width, height, wxSIZE_ALLOW_MINUS_ONE);
  if (repaint) wx_->Refresh(false);
}

void CWnd::MoveWindow(const RECT& rect, bool repaint) {
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

RECT CWnd::GetWindowRect() const {
  if (lightParent_) {
    const POINT origin = lightParent_->ClientToScreen(POINT{lightRect_.left, lightRect_.top});
    return RECT{origin.x, origin.y, origin.x + lightRect_.right - lightRect_.left,
                origin.y + lightRect_.bottom - lightRect_.top};
  }
  if (!wx_) return RECT{};
  const wxRect r = wx_->GetScreenRect();
  return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

RECT CWnd::GetClientRect() const {
  if (lightParent_) return RECT{0, 0, lightRect_.right - lightRect_.left, lightRect_.bottom - lightRect_.top};
  if (!wx_) return RECT{};
  const wxSize size = wx_->GetClientSize();
  return RECT{0, 0, size.x, size.y};
}

POINT CWnd::ClientToScreen(POINT point) const {
  if (lightParent_) return lightParent_->ClientToScreen(POINT{point.x + lightRect_.left, point.y + lightRect_.top});
  if (!wx_) return point;
  wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(wx_));
  if (top && !top->IsShown()) {
    // A hidden window has no place on the screen yet: its place is where the positions
    // of it and its parents put it inside the top-level window's client area.
    wxPoint p(point.x, point.y);
    for (wxWindow* window = wx_; window != top; window = window->GetParent()) {
      p += window->GetPosition() + window->GetClientAreaOrigin();
    }
    p += top->GetPosition() + top->GetClientAreaOrigin();
    return POINT{p.x, p.y};
  }
  const wxPoint p = wx_->ClientToScreen(wxPoint(point.x, point.y));
  return POINT{p.x, p.y};
}

POINT CWnd::ScreenToClient(POINT point) const {
  if (lightParent_) {
    const POINT inParent = lightParent_->ScreenToClient(point);
    return POINT{inParent.x - lightRect_.left, inParent.y - lightRect_.top};
  }
  if (!wx_) return point;
  const wxPoint p = wx_->ScreenToClient(wxPoint(point.x, point.y));
  return POINT{p.x, p.y};
}

void CWnd::SetWindowText(const std::string& text) {
  if (lightParent_) lightText_ = text;
  if (!wx_) return;
  if (auto* entry = dynamic_cast<wxTextEntry*>(wx_)) {
    entry->SetValue(WxFromAnsi(text));
  } else {
    wx_->SetLabel(WxFromAnsi(text));
  }
}

std::string CWnd::GetWindowText() const {
  if (lightParent_) return lightText_;
  if (!wx_) return std::string();
  if (auto* entry = dynamic_cast<wxTextEntry*>(wx_)) return AnsiFromWx(entry->GetValue());
  return AnsiFromWx(wx_->GetLabel());
}

bool CWnd::EnableWindow(bool enable) {
  if (!wx_) return false;
  const bool wasDisabled = !wx_->IsEnabled();
  wx_->Enable(enable);
  return wasDisabled;
}

bool CWnd::IsWindowEnabled() const { return wx_ && wx_->IsEnabled(); }

void CWnd::SetFocus() {
  CWnd* host = LightHost();
  if (!host) return;
  CWnd* previous = host->KeyTarget();
  host->lightFocus_ = lightParent_ ? this : nullptr;
  if (previous != this && previous != host) previous->SendMessage(WM_KILLFOCUS, 0, 0);
  if (host->wx_ && !host->wx_->HasFocus()) host->wx_->SetFocus();
  if (lightParent_ && previous != this) SendMessage(WM_SETFOCUS, 0, 0);
}

CWnd* CWnd::GetParent() const {
  if (lightParent_) return lightParent_;
  return wx_ && wx_->GetParent() ? WndFromWx(wx_->GetParent()) : nullptr;
}

int CWnd::GetDlgCtrlID() const {
  if (lightParent_) return static_cast<int>(lightId_);
  if (!wx_) return 0;
  // Controls without an id of their own (statics) answer 0xFFFF, as in dialog templates.
  const unsigned id = CommandFromWxId(wx_->GetId());
  return id == 0 || wx_->GetId() == wxID_STATIC ? 0xFFFF : static_cast<int>(id);
}

void CWnd::DragAcceptFiles(bool accept) {
  if (wx_) wx_->DragAcceptFiles(accept);
}

bool CWnd::GetWindowPlacement(WINDOWPLACEMENT& placement) const {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
  if (!top) return false;
  placement = WINDOWPLACEMENT{};
  placement.showCmd = !top->IsShown()      ? SW_HIDE
                      : top->IsIconized()  ? SW_SHOWMINIMIZED
                      : top->IsMaximized() ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  const bool normal = !top->IsIconized() && !top->IsMaximized();
  placement.rcNormalPosition = normal ? GetWindowRect() : normalRect_;
  return true;
}

bool CWnd::SetWindowPlacement(const WINDOWPLACEMENT& placement) {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
  if (!top) return false;
  // The normal rectangle holds whatever the show command: a maximised or minimised
  // window goes back to it when restored.
  normalRect_ = placement.rcNormalPosition;
  if (!top->IsIconized() && !top->IsMaximized()) MoveWindow(normalRect_, true);
  ShowWindow(static_cast<int>(placement.showCmd));
  normalRect_ = placement.rcNormalPosition;
  return true;
}

void CWnd::UpdateTrackingLimits() {
  if (!wx_) return;
  const wxSize screen = wxGetDisplaySize();
  MINMAXINFO limits{};
  limits.ptMaxSize = POINT{screen.x, screen.y};
  limits.ptMaxTrackSize = POINT{screen.x, screen.y};
  limits.ptMinTrackSize = POINT{0, 0};
  WindowProc(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  wx_->SetMinSize(wxSize(limits.ptMinTrackSize.x, limits.ptMinTrackSize.y));
  // Unless a handler sets a limit, a frame may grow past the screen (a view covering
  // the whole screen needs its frame's borders outside it).
  const bool unlimited = limits.ptMaxTrackSize.x == screen.x && limits.ptMaxTrackSize.y == screen.y;
  wx_->SetMaxSize(unlimited ? wxDefaultSize : wxSize(limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y));
}

bool CWnd::SetForegroundWindow() {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wx_);
  if (!top) return false;
  top->Raise();
  top->SetFocus();
  return true;
}

CWnd* CWnd::GetForegroundWindow() {
  wxWindow* active = wxGetActiveWindow();
  return active ? WndFromWx(wxGetTopLevelParent(active)) : nullptr;
}

unsigned DragQueryFileCount(HDROP drop) { return drop ? static_cast<unsigned>(drop->size()) : 0; }

std::string DragQueryFile(HDROP drop, unsigned index) {
  return drop && index < drop->size() ? (*drop)[index] : std::string();
}
