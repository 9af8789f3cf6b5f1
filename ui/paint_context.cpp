/*
 * Tracks nested paints as a linked list of PaintContext objects, so code can find the device
 * context of a window being painted. Current searches from the innermost outwards. Contexts must
 * be destroyed in reverse order of creation, as each destructor restores its outer one.
 */
#include "ui/paint_context.h"

#include <wx/dcclient.h>

namespace {

PaintContext*& Innermost() {
  static PaintContext* innermost = nullptr;
  return innermost;
}

}  // namespace

PaintContext::PaintContext(CWnd* window, wxDC* dc) : window_(window), dc_(dc), outer_(Innermost()) {
  Innermost() = this;
}

PaintContext::PaintContext(CWnd* window, wxWindow* painted)
    : window_(window), dc_(nullptr), painted_(painted), outer_(Innermost()) {
  Innermost() = this;
}

PaintContext::~PaintContext() { Innermost() = outer_; }

wxDC* PaintContext::Current(const CWnd* window) {
  for (PaintContext* context = Innermost(); context; context = context->outer_) {
    if (context->window_ != window) continue;
    // The wxPaintDC is made on the first request and kept in own_, so later requests within the
    // same paint get the same one.
    if (!context->dc_ && context->painted_) {
      context->own_ = std::make_unique<wxPaintDC>(context->painted_);
      context->dc_ = context->own_.get();
    }
    return context->dc_;
  }
  return nullptr;
}
