#include "ui/paint_context.h"

namespace {

PaintContext*& Innermost() {
  static PaintContext* innermost = nullptr;
  return innermost;
}

}  // namespace

PaintContext::PaintContext(CWnd* window, wxDC* dc) : window_(window), dc_(dc), outer_(Innermost()) {
  Innermost() = this;
}

PaintContext::~PaintContext() { Innermost() = outer_; }

wxDC* PaintContext::Current(const CWnd* window) {
  for (PaintContext* context = Innermost(); context; context = context->outer_) {
    if (context->window_ == window) return context->dc_;
  }
  return nullptr;
}
