// Animation controls: a window of a dialog's resource (a plain panel, taken over with
// SubclassDlgItem) that shows the frames of an AVI clip read by the project's AVI
// reader (uncompressed frames of 1 to 32 bits and Motion-JPEG). Open shows the first
// frame (and plays the clip when the control has ACS_AUTOPLAY); without ACS_CENTER the
// control takes the clip's frame size, with it the frame is centred. With
// ACS_TRANSPARENT the colour of the first frame's top-left pixel is see-through: the
// parent's background shows there (and around a centred frame). Frames follow the
// clip's rate on a timer of the control's own, so clips also play inside modal dialogs.
// Playing and stopping are told to the parent as WM_COMMAND with ACN_START and
// ACN_STOP (a single frame shown by Seek tells nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/wnd.h"

constexpr std::uint32_t ACS_CENTER = 0x0001;
constexpr std::uint32_t ACS_TRANSPARENT = 0x0002;
constexpr std::uint32_t ACS_AUTOPLAY = 0x0004;

constexpr unsigned ACN_START = 1;
constexpr unsigned ACN_STOP = 2;

class CAnimateCtrl : public CWnd {
 public:
  CAnimateCtrl();
  ~CAnimateCtrl() override;

  // Opens the clip at `path` (closing the one before). False, with the control left
  // empty, when the file cannot be read, is no AVI, has no video, or its first frame
  // cannot be shown.
  bool Open(const std::string& path);
  void Close();
  // Plays frames `from` to `to` (0xFFFF or -1: the last), `repeat` times (0xFFFF or
  // -1: until stopped). False without a clip or for frames outside it.
  bool Play(unsigned from, unsigned to, unsigned repeat);
  bool Stop();
  // Shows frame `frame` (0xFFFF: the last) and stops.
  bool Seek(unsigned frame);
  bool IsPlaying() const { return playing_; }

 protected:
  void PreSubclassWindow() override;

 private:
  class Clip;
  bool ShowFrame(unsigned frame);
  void Tick();
  void Paint();
  void StopPlaying(bool tell);
  void Tell(unsigned code);

  std::unique_ptr<Clip> clip_;
  unsigned shown_ = 0;
  unsigned from_ = 0;
  unsigned to_ = 0;
  unsigned repeatsLeft_ = 0;  // 0: until stopped
  bool playing_ = false;
};
