// Lightweight child windows of the layer: z-order, hit testing, focus and destruction.
#include <algorithm>

#include <wx/window.h>

#include "ui/input_state.h"
#include "ui/key_mapping.h"
#include "ui/wnd.h"

namespace {

// The right and bottom edges lie outside: a rect from 0 to 10 holds 0 and 9 but not 10, so two
// windows side by side never both claim a pixel, and an empty rect holds no point.
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

// Refuses a window that already exists and a parent that does not. The links and fields are set
// before WM_CREATE goes out, so its handler can already use the parent, the rect and the z-order.
// A handler that answers -1 has the window destroyed again, and the caller gets false.
bool CWnd::CreateChild(CWnd* parent, const std::string& text, const RECT& rect, unsigned id) {
  if (GetSafeHwnd() || !parent || !parent->GetSafeHwnd()) return false;
  lightParent_ = parent;
  lightRect_ = rect;
  lightText_ = text;
  lightId_ = id;
  lightVisible_ = true;
  parent->lightChildren_.push_back(this);  // below the siblings made before
  RegisterLightweight();
  if (SendMessage(WM_CREATE, 0, 0) == static_cast<LRESULT>(-1)) {
    DestroyWindow();
    return false;
  }
  parent->Invalidate();
  return true;
}

// Climbs from this window through its lightweight parents to the nearest one with a toolkit
// window; a window with its own answers that at once. Null when the chain ends without one.
wxWindow* CWnd::GetHostWx() const {
  const CWnd* window = this;
  while (window && !window->wx_) window = window->lightParent_;
  return window ? window->wx_ : nullptr;
}

// The same climb, answering the CWnd instead of its toolkit window. RouteMouse and KeyTarget
// compare the result with `this` to tell whether a window lives inside them.
CWnd* CWnd::LightHost() {
  CWnd* window = this;
  while (window && !window->wx_) window = window->lightParent_;
  return window;
}

// The front of a sibling list is the top of the z-order. Lightweight children take precedence: the
// toolkit's children are looked at only when there are none.
CWnd* CWnd::GetWindow(unsigned relation) const {
  if (relation == GW_CHILD) {
    if (!lightChildren_.empty()) return lightChildren_.front();
    if (!wx_ || wx_->GetChildren().empty()) return nullptr;
    return WrapWx(wx_->GetChildren().front());
  }
  if (relation == GW_OWNER) return nullptr;
  std::vector<CWnd*> siblings;
  if (lightParent_) {
    siblings = lightParent_->lightChildren_;
  } else if (wx_ && wx_->GetParent() && !wx_->IsTopLevel()) {
    for (wxWindow* child : wx_->GetParent()->GetChildren()) {
      // The toolkit lists dialogs and frames among their owner's children too; they are no
      // siblings of a control and are left out.
      if (!child->IsTopLevel()) siblings.push_back(WrapWx(child));
    }
  }
  const auto self = std::find(siblings.begin(), siblings.end(), this);
  // A window with neither kind of parent has an empty list and ends here, so the iterator steps
  // below start from a real element.
  if (self == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return self + 1 == siblings.end() ? nullptr : *(self + 1);
    case GW_HWNDPREV:
      return self == siblings.begin() ? nullptr : *(self - 1);
    default:
      return nullptr;
  }
}

// Reorders lightweight windows only; for a toolkit window `insertAfter` has no effect. A sibling
// that does not fit is refused before anything changes, so false leaves both order and place as
// they were.
bool CWnd::SetWindowPos(HWND insertAfter, int x, int y, int width, int height, unsigned flags) {
  if (!GetSafeHwnd()) return false;
  if (!(flags & SWP_NOZORDER) && lightParent_) {
    auto& siblings = lightParent_->lightChildren_;
    CWnd* after = FromHandle(insertAfter);
    if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM &&
        (!after || after == this || after->lightParent_ != lightParent_)) {
      return false;
    }
    // This window is taken out first and `after` is looked up afterwards, because the erase shifts
    // positions. Putting A after C in A B C gives B C, then B C A.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    if (insertAfter == HWND_TOP) {
      siblings.insert(siblings.begin(), this);
    } else if (insertAfter == HWND_BOTTOM) {
      siblings.push_back(this);
    } else {
      siblings.insert(std::find(siblings.begin(), siblings.end(), after) + 1, this);
    }
  }
  // Moving and sizing go through one call, with the half that is not wanted filled in from the
  // present rect. With both flags set only the order can have changed, so the parent is just
  // repainted.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    const RECT now = lightParent_ ? lightRect_ : GetWindowRect();
    const int left = (flags & SWP_NOMOVE) ? now.left : x;
    const int top = (flags & SWP_NOMOVE) ? now.top : y;
    const int w = (flags & SWP_NOSIZE) ? now.right - now.left : width;
    const int h = (flags & SWP_NOSIZE) ? now.bottom - now.top : height;
    MoveWindow(left, top, w, h, !(flags & SWP_NOREDRAW));
  } else if (lightParent_ && !(flags & SWP_NOREDRAW)) {
    lightParent_->Invalidate();
  }
  return true;
}

// The topmost visible lightweight child under `point` (client coordinates of this
// window), searched down through its own children.
CWnd* CWnd::ChildAt(POINT& point) {
  for (CWnd* child : lightChildren_) {
    if (!child->lightVisible_ || !Contains(child->lightRect_, point)) continue;
    // From here `point` is in the child's own coordinates, and the caller gets it back that way:
    // (50, 40) over a child at left 30, top 10 becomes (20, 30). On a miss it stays unchanged.
    point.x -= child->lightRect_.left;
    point.y -= child->lightRect_.top;
    CWnd* deeper = child->ChildAt(point);
    return deeper ? deeper : child;
  }
  return nullptr;
}

// Called on the window that hosts the lightweight ones. A capture held by one of them gets the
// message wherever the pointer is; with no capture, or this window's own, the child under the
// pointer gets it; a capture held elsewhere leaves it with this window.
void CWnd::RouteMouse(std::uint32_t message, WPARAM wParam, int x, int y) {
  CWnd* target = this;
  POINT point{x, y};
  CWnd* capture = FromHandle(GetCapture());
  if (capture && capture != this && capture->LightHost() == this) {
    target = capture;
    // Screen coordinates are the common ground of the two windows. The result may lie outside the
    // capturing window, even below zero.
    const POINT screen = ClientToScreen(point);
    point = capture->ScreenToClient(screen);
  } else if (!capture || capture == this) {
    if (CWnd* child = ChildAt(point)) target = child;
  }
  target->PostInput(message, wParam, PointLParam(point.x, point.y));
}

// The remembered focus counts only while its handle still resolves and it still hangs under this
// host; otherwise the keys go to the host itself.
CWnd* CWnd::KeyTarget() {
  CWnd* focus = lightFocus_;
  return focus && FromHandle(focus) && focus->LightHost() == this ? focus : this;
}

void CWnd::DestroyLightChildren() {
  // A copy, because each child erases itself from lightChildren_ while it is being destroyed.
  const std::vector<CWnd*> children = lightChildren_;
  for (CWnd* child : children) child->DestroyLightweight();
}

// The order matters: the host is found while the parent link still stands, WM_DESTROY arrives
// while the children still exist, and the window is unlinked before WM_NCDESTROY. Nothing may
// touch a member after PostNcDestroy.
void CWnd::DestroyLightweight() {
  CWnd* host = LightHost();
  WindowProc(WM_DESTROY, 0, 0);
  DestroyLightChildren();
  if (GetCapture() == this) ReleaseCapture();
  if (host && host->lightFocus_ == this) host->lightFocus_ = nullptr;
  auto& siblings = lightParent_->lightChildren_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  lightParent_->Invalidate();
  UnregisterLightweight();
  lightParent_ = nullptr;
  WindowProc(WM_NCDESTROY, 0, 0);
  PostNcDestroy();  // may delete this
}
