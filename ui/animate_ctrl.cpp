/*
 * Plays the video of an AVI file in a control and tells the parent when playing starts and stops.
 * Open builds a Clip and shows frame 0, Play shows the first frame of a range and starts the
 * timer, and Tick advances through ShowFrame, which stores the bitmap that Paint draws. The open
 * file, its reader and the timer live and die together in clip_, which is null when nothing is
 * open.
 */
#include "ui/animate_ctrl.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "platform/avi/avi_io.h"
#include "platform/avi/avi_reader.h"
#include "ui/dib_image.h"
#include "ui/key_mapping.h"
#include "ui/ui_trace.h"

namespace {

// Frame numbers that stand for "the last frame" and repeat counts for "until stopped".
constexpr unsigned kLast = 0xFFFF;

// -1 passed as unsigned means the same as 0xFFFF.
unsigned FrameArgument(unsigned value) { return value == 0xFFFFFFFFu ? kLast : value; }

// The clip file, read where the reader asks.
class FileSource : public AviByteSource {
 public:
  // Takes ownership of the file and closes it in the destructor. If the end cannot be found, the
  // size stays 0 and reads of any bytes are refused.
  explicit FileSource(std::FILE* file) : file_(file) {
    if (std::fseek(file_, 0, SEEK_END) == 0) {
      const long end = std::ftell(file_);
      size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
  }
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  uint64_t Size() override { return size_; }
  bool ReadAt(uint64_t offset, void* dst, size_t n) override {
    // Comparing with the remaining bytes avoids the sum offset + n, which could overflow. With
    // size 100 and offset 90, a read of 20 fails because only 10 remain.
    if (offset > size_ || n > size_ - offset) return false;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, file_) == n;
  }

 private:
  std::FILE* file_;
  uint64_t size_ = 0;
};

}  // namespace

class CAnimateCtrl::Clip {
 public:
  explicit Clip(std::FILE* file) : source(file) {}
  // Declared before the reader, which is given its address: members are destroyed in reverse
  // order, so the file outlives the reader.
  FileSource source;
  AviFileReader reader;
  wxBitmap frame;
  // The colour of the first frame's top-left pixel: with ACS_TRANSPARENT, the pixels of
  // every frame that have it show the background of the control's parent.
  std::optional<wxColour> transparent;
  wxTimer timer;
};

CAnimateCtrl::CAnimateCtrl() = default;

// Destroying the clip also stops its timer; the parent gets no stop message here.
CAnimateCtrl::~CAnimateCtrl() { clip_.reset(); }

void CAnimateCtrl::PreSubclassWindow() {
  wxWindow* window = GetWxWindow();
  window->Bind(wxEVT_PAINT, [this, window](wxPaintEvent& event) {
    // The handler stays bound to the window, so it first checks that the window still belongs to
    // this object.
    if (WndFromWx(window) != this) return event.Skip();
    Paint();
  });
}

bool CAnimateCtrl::Open(const std::string& path) {
  // The old clip goes first, so an empty path or a failed open leaves the control without a clip.
  Close();
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    UiTrace("Animation: cannot open " + path);
    return false;
  }
  auto clip = std::make_unique<Clip>(file);
  // Refusing a length of 0 lets Play compute count - 1 without wrapping.
  if (!clip->reader.Open(&clip->source) || !clip->reader.HasVideo() || clip->reader.Info().length == 0) {
    UiTrace("Animation: " + path + " holds no AVI video");
    return false;
  }
  clip->timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
  // ShowFrame works on clip_, so the clip must be in place before the first frame is shown.
  clip_ = std::move(clip);
  if (!ShowFrame(0)) {
    UiTrace("Animation: the frames of " + path + " cannot be shown");
    clip_.reset();
    return false;
  }
  if (wxWindow* window = GetWxWindow(); window && !(GetStyle() & ACS_CENTER)) {
    window->SetSize(clip_->frame.GetWidth(), clip_->frame.GetHeight());
  }
  if (GetStyle() & ACS_AUTOPLAY) Play(0, kLast, kLast);
  return true;
}

void CAnimateCtrl::Close() {
  StopPlaying(true);
  clip_.reset();
  shown_ = 0;
  if (wxWindow* window = GetWxWindow()) window->Refresh();
}

bool CAnimateCtrl::ShowFrame(unsigned frame) {
  if (!clip_) return false;
  const std::uint8_t* packed = clip_->reader.GetFrame(frame);
  // A frame that could not be read is passed on with size 0, and the IsOk test then keeps the
  // previous bitmap.
  const wxImage image = ImageFromPackedDib(packed, packed ? clip_->reader.FrameBytes() : 0);
  if (!image.IsOk()) return false;
  if (!clip_->transparent) clip_->transparent = wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
  clip_->frame = wxBitmap(image);
  // The bitmap takes ownership of the mask.
  if (GetStyle() & ACS_TRANSPARENT) clip_->frame.SetMask(new wxMask(clip_->frame, *clip_->transparent));
  shown_ = frame;
  if (wxWindow* window = GetWxWindow()) {
    window->Refresh(false);
    // Paints now instead of waiting for the event loop.
    window->Update();
  }
  return true;
}

bool CAnimateCtrl::Play(unsigned from, unsigned to, unsigned repeat) {
  if (!clip_) return false;
  const unsigned count = clip_->reader.Info().length;
  from = FrameArgument(from) == kLast ? count - 1 : from;
  to = FrameArgument(to) == kLast ? count - 1 : to;
  if (from >= count || to >= count || from > to) return false;
  // A running playback reports its stop before the new one reports a start.
  StopPlaying(true);
  if (!ShowFrame(from)) return false;
  // A single frame needs no timer and sends no start message; Seek relies on this.
  if (from == to) return true;
  from_ = from;
  to_ = to;
  // 0 means endless from here on, so a repeat count of 0 also plays until stopped.
  repeatsLeft_ = FrameArgument(repeat) == kLast ? 0 : repeat;
  const AviFileInfo& info = clip_->reader.Info();
  // Milliseconds per frame: scale 1 and rate 25 give 40. The 64-bit product cannot overflow, and a
  // rate of 0 ends up as 1 ms after the clamp.
  const std::uint64_t period = info.rate ? std::uint64_t{1000} * info.scale / info.rate : 0;
  clip_->timer.Start(static_cast<int>(std::clamp<std::uint64_t>(period, 1, 10000)));
  playing_ = true;
  // Sent last, because the parent's handler runs before this returns and may itself stop or close
  // the clip.
  Tell(ACN_START);
  return true;
}

bool CAnimateCtrl::Stop() {
  if (!clip_) return false;
  StopPlaying(true);
  return true;
}

bool CAnimateCtrl::Seek(unsigned frame) { return Play(frame, frame, 1); }

void CAnimateCtrl::StopPlaying(bool tell) {
  if (!playing_) return;
  // Cleared before the message, so a nested call from the parent's handler returns at once and
  // sends no second one.
  playing_ = false;
  if (clip_) clip_->timer.Stop();
  if (tell) Tell(ACN_STOP);
}

void CAnimateCtrl::Tick() {
  if (!clip_ || !playing_) return;
  unsigned next = shown_ + 1;
  if (next > to_) {
    // The count includes the current pass. Frames 2 to 4 with repeat 2 show 2, 3, 4; the count
    // drops to 1 and they show again; the next tick stops with frame 4 still visible.
    if (repeatsLeft_ == 1) {
      StopPlaying(true);
      return;
    }
    if (repeatsLeft_ > 1) --repeatsLeft_;
    next = from_;
  }
  // A frame that cannot be read keeps the one shown.
  if (!ShowFrame(next)) shown_ = next;
}

void CAnimateCtrl::Paint() {
  wxWindow* window = GetWxWindow();
  // Created even when there is nothing to draw, since a paint handler must construct it to
  // validate the window.
  wxPaintDC dc(window);
  if (!clip_ || !clip_->frame.IsOk()) return;
  const wxSize client = window->GetClientSize();
  const bool centre = (GetStyle() & ACS_CENTER) != 0;
  // A frame wider than the control gets a negative offset and is cut on both sides: 100 and 160
  // give -30.
  const int x = centre ? (client.x - clip_->frame.GetWidth()) / 2 : 0;
  const int y = centre ? (client.y - clip_->frame.GetHeight()) / 2 : 0;
  const bool transparent = (GetStyle() & ACS_TRANSPARENT) && clip_->frame.GetMask();
  if (transparent) {
    const wxWindow* parent = window->GetParent();
    dc.SetBackground(wxBrush(parent ? parent->GetBackgroundColour() : window->GetBackgroundColour()));
    dc.Clear();
  }
  dc.DrawBitmap(clip_->frame, x, y, transparent);
}

void CAnimateCtrl::Tell(unsigned code) {
  CWnd* parent = GetParent();
  if (!parent) return;
  const auto id = static_cast<std::uint16_t>(GetDlgCtrlID());
  // The low word carries the control's id and the high word the code; the last argument is this
  // object's pointer, not a window handle.
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, static_cast<std::uint16_t>(code)), reinterpret_cast<LPARAM>(this));
}
