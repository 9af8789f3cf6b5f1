// CToolBar: a docking toolbar of a frame. Its buttons come from a toolbar resource
//   <object class="toolbar" name="136"><button id="33001"/><separator/>...</object>
// and its images from a bitmap of the resource file (an XRC bitmap object), a strip cut
// into images of the bar's image size in button order, one colour of it masked out.
// A separator can hold a control (a combo box, a slider) of its width. A click sends
// WM_COMMAND to the frame; the controls' notifications go to the frame as WM_COMMAND
// (combo boxes) or to the bar as scroll messages (sliders, scroll_messages.h). The buttons follow the frame's
// update route when the application is idle. Where a bar docks, and whether it shows, is
// the frame's (CFrameWnd::EnableDocking, DockControlBar, ShowControlBar, SaveBarState).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/scroll_messages.h"
#include "ui/wnd.h"

class CFrameWnd;
class wxBitmap;
class wxControl;
class wxToolBar;

// Sides a bar may dock on, and a frame accepts bars on.
constexpr std::uint32_t CBRS_ALIGN_LEFT = 0x1000;
constexpr std::uint32_t CBRS_ALIGN_TOP = 0x2000;
constexpr std::uint32_t CBRS_ALIGN_RIGHT = 0x4000;
constexpr std::uint32_t CBRS_ALIGN_BOTTOM = 0x8000;
constexpr std::uint32_t CBRS_ALIGN_ANY = 0xF000;

// Button styles.
constexpr unsigned TBBS_BUTTON = 0x0000;
constexpr unsigned TBBS_SEPARATOR = 0x0001;

class CToolBar : public CWnd {
 public:
  CToolBar();
  ~CToolBar() override;

  // Creates the bar, hidden and not docked yet, as a child of `frame`.
  bool CreateEx(CFrameWnd* frame, unsigned id);
  // Buttons of a toolbar resource; false when the resource file has none of that number.
  bool LoadToolBar(unsigned resourceId);
  // Buttons by command id, ID_SEPARATOR (0) for a separator.
  bool SetButtons(const unsigned* ids, int count);
  // Button and image size; images are 16 x 16 until set.
  void SetSizes(SIZE button, SIZE image);
  SIZE GetButtonSize() const { return buttonSize_; }
  // Cuts the resource bitmap `name` into the buttons' images; pixels of colour `mask`
  // stay transparent. False when the bitmap is missing or smaller than one image.
  bool LoadImages(const std::string& name, COLORREF mask);
  int GetImageCount() const;

  int GetCount() const { return static_cast<int>(buttons_.size()); }
  unsigned GetItemID(int index) const;
  unsigned GetButtonStyle(int index) const;
  void SetButtonInfo(int index, unsigned id, unsigned style, int width);
  // Puts `control` (made with this bar's toolkit window as parent) on the separator at
  // `index`, at the separator's width. False when `index` is no separator.
  bool SetButtonControl(int index, wxControl* control);
  // Makes a drop-down list (items chosen only, not typed) or a horizontal slider without
  // tick marks with command id `id` on the separator at `index`, which becomes `width`
  // pixels wide. A class takes the control over with SubclassDlgItem(id, bar). False when
  // `index` is no separator.
  bool CreateComboBox(int index, unsigned id, int width);
  bool CreateSlider(int index, unsigned id, int width);

  // Sides the bar may dock on (CBRS_ALIGN_*).
  void EnableDocking(std::uint32_t sides) { dockSides_ = sides & CBRS_ALIGN_ANY; }
  std::uint32_t GetDockingSides() const { return dockSides_; }
  // The name its place is kept under in a saved layout.
  std::string GetLayoutName() const;

  // Runs the update route of `target` for every button.
  void OnUpdateCmdUI(CFrameWnd* target);
  bool IsButtonEnabled(unsigned id) const;
  bool IsButtonChecked(unsigned id) const;

  wxToolBar* GetToolBarCtrl() const;

 private:
  struct Button {
    unsigned id;
    unsigned style;
    int width;
    wxControl* control;
  };
  void Rebuild();
  void HookControls();

  CFrameWnd* frame_ = nullptr;
  std::vector<Button> buttons_;
  std::vector<wxBitmap> images_;
  SIZE buttonSize_{23, 22};
  SIZE imageSize_{16, 16};
  std::uint32_t dockSides_ = 0;
};
