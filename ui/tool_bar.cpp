/*
 * Keeps the bar's items in buttons_ and builds the toolkit bar anew from that list after every
 * change to items, images or sizes. CreateEx comes first, as the other steps need the toolkit bar;
 * LoadToolBar only turns a resource into ids for SetButtons. Enabled and checked states are not in
 * the list: they live on the tools, and OnUpdateCmdUI sets them from the frame's update route.
 * Clicks travel up as toolkit events, while combo box notifications are sent to frame_ directly.
 */
#include "ui/tool_bar.h"

#include <algorithm>
#include <unordered_map>

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/toolbar.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "ui/dialog.h"
#include "ui/frame_wnd.h"
#include "ui/image_list.h"
#include "ui/key_mapping.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "ui/scroll_messages.h"

namespace {

// The update state of one button, shown on the button.
class ButtonCmdUI : public CCmdUI {
 public:
  ButtonCmdUI(wxToolBar* bar, unsigned id) : CCmdUI(id), bar_(bar) {}
  void Enable(bool on) override {
    CCmdUI::Enable(on);
    bar_->EnableTool(WxIdFromCommand(m_nID), on);
  }
  void SetCheck(int state) override {
    CCmdUI::SetCheck(state);
    // A tool is either pressed or not, so every non-zero state, 2 as well as 1, shows as pressed.
    bar_->ToggleTool(WxIdFromCommand(m_nID), state != 0);
  }

 private:
  wxToolBar* bar_;
};

}  // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() {
  // The frame can be gone before the bar, so frame_ is looked up as a handle before it is called.
  if (GetToolBarCtrl() && CWnd::FromHandle(frame_)) frame_->DetachControlBar(this);
}

wxToolBar* CToolBar::GetToolBarCtrl() const { return dynamic_cast<wxToolBar*>(GetWxWindow()); }

bool CToolBar::CreateEx(CFrameWnd* frame, unsigned id) {
  wxFrame* parent = frame ? frame->GetWxFrame() : nullptr;
  if (!parent) return false;
  frame_ = frame;
  auto* bar = new wxToolBar(parent, WxIdFromCommand(id), wxDefaultPosition, wxDefaultSize,
                            wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
  bar->Hide();
  AttachWx(bar, false);
  // Follows AttachWx because it finds the bar through GetToolBarCtrl, and its handlers compare the
  // attached window object with this one.
  HookControls();
  return true;
}

void CToolBar::HookControls() {
  wxToolBar* bar = GetToolBarCtrl();
  // Buttons are toggle tools so the update route can show them checked; a click leaves
  // the state to the route and only sends the command (it reaches the frame's menu
  // handler on its way up).
  bar->Bind(wxEVT_TOOL, [this, bar](wxCommandEvent& event) {
    // The toolkit has already flipped the tool when the event arrives: a click on an unpressed
    // tool reports checked, and this sets it back to unpressed. The comparison keeps a toolkit bar
    // that outlives this object from using it.
    if (WndFromWx(bar) == this) bar->ToggleTool(event.GetId(), !event.IsChecked());
    event.Skip();
  });
  // Makes one handler per notification code. The message carries the command id in the low word of
  // wParam, the code in the high word and the control in lParam.
  const auto notify = [this, bar](unsigned code) {
    return [this, bar, code](wxCommandEvent& event) {
      if (WndFromWx(bar) != this || !frame_) return event.Skip();
      auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
      frame_->SendMessage(WM_COMMAND, MAKEWPARAM(CommandFromWxId(event.GetId()), code),
                          reinterpret_cast<LPARAM>(static_cast<HWND>(WrapWx(control))));
    };
  };
  bar->Bind(wxEVT_COMBOBOX, notify(CBN_SELCHANGE));
  bar->Bind(wxEVT_CHOICE, notify(CBN_SELCHANGE));
  bar->Bind(wxEVT_COMBOBOX_CLOSEUP, notify(CBN_CLOSEUP));
}

bool CToolBar::LoadToolBar(unsigned resourceId) {
  CResourceFile* file = AfxGetResourceFile();
  const wxXmlNode* object = file ? file->FindObject("toolbar", resourceId) : nullptr;
  if (!object) return false;
  std::vector<unsigned> ids;
  for (const wxXmlNode* node = object->GetChildren(); node; node = node->GetNext()) {
    if (node->GetType() != wxXML_ELEMENT_NODE) continue;
    if (node->GetName() == "separator") {
      ids.push_back(ID_SEPARATOR);
    } else if (node->GetName() == "button") {
      unsigned long id = 0;
      // A button whose id is not a number, is zero or does not fit in 16 bits is left out, since
      // WM_COMMAND carries the id in one word. It takes no image either, so the images of later
      // buttons move up by one.
      if (node->GetAttribute("id").ToULong(&id) && id != ID_SEPARATOR && id <= 0xFFFF) {
        ids.push_back(static_cast<unsigned>(id));
      }
    }
  }
  return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

bool CToolBar::SetButtons(const unsigned* ids, int count) {
  if (!GetToolBarCtrl() || count < 0) return false;
  // Controls placed earlier are forgotten here, so Rebuild does not set their tools aside and
  // clearing the bar destroys them. Place controls after the buttons are set.
  buttons_.clear();
  for (int i = 0; i < count; ++i) {
    buttons_.push_back({ids[i], ids[i] == ID_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON, 0, nullptr});
  }
  Rebuild();
  return true;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  buttonSize_ = button;
  // A size without area is ignored. Images already loaded are not cut again, so the image size has
  // to be set before LoadImages.
  if (image.cx > 0 && image.cy > 0) imageSize_ = image;
  Rebuild();
}

bool CToolBar::LoadImages(const std::string& name, COLORREF mask) {
  CResourceFile* file = AfxGetResourceFile();
  wxXmlResource* xrc = file ? file->Xrc() : nullptr;
  if (!xrc) return false;
  std::vector<wxBitmap> images =
      CutImageStrip(xrc->LoadBitmap(wxString::FromUTF8(name)), imageSize_.cx, imageSize_.cy, mask);
  // When nothing could be cut, the images in use stay.
  if (images.empty()) return false;
  images_ = std::move(images);
  Rebuild();
  return true;
}

int CToolBar::GetImageCount() const { return static_cast<int>(images_.size()); }

unsigned CToolBar::GetItemID(int index) const {
  // An index out of range answers the same as a real separator.
  return index >= 0 && index < GetCount() ? buttons_[index].id : ID_SEPARATOR;
}

unsigned CToolBar::GetButtonStyle(int index) const {
  return index >= 0 && index < GetCount() ? buttons_[index].style : TBBS_SEPARATOR;
}

void CToolBar::SetButtonInfo(int index, unsigned id, unsigned style, int width) {
  if (index < 0 || index >= GetCount()) return;
  buttons_[index].id = id;
  buttons_[index].style = style;
  buttons_[index].width = width;
  Rebuild();
}

bool CToolBar::SetButtonControl(int index, wxControl* control) {
  wxToolBar* bar = GetToolBarCtrl();
  if (!bar || !control || control->GetParent() != bar || index < 0 || index >= GetCount() ||
      !(buttons_[index].style & TBBS_SEPARATOR)) {
    return false;
  }
  const bool placed = std::any_of(buttons_.begin(), buttons_.end(),
                                  [control](const Button& button) { return button.control == control; });
  // A control already on the bar was hooked when first placed; hooking it again could report each
  // scroll twice.
  if (!placed) HookScrollMessages(control, this);
  buttons_[index].control = control;
  Rebuild();
  return true;
}

bool CToolBar::CreateComboBox(int index, unsigned id, int width) {
  wxToolBar* bar = GetToolBarCtrl();
  // The conditions SetButtonControl would refuse are tested first, so that no control is made for
  // an index that cannot take it.
  if (!bar || index < 0 || index >= GetCount() || !(buttons_[index].style & TBBS_SEPARATOR)) return false;
  auto* combo = new wxComboBox(bar, WxIdFromCommand(id), wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                               wxCB_READONLY | wxCB_DROPDOWN);
  // The width is stored before the control is placed, as the Rebuild in SetButtonControl sizes the
  // control from it.
  SetButtonInfo(index, id, TBBS_SEPARATOR, width);
  return SetButtonControl(index, combo);
}

bool CToolBar::CreateSlider(int index, unsigned id, int width) {
  wxToolBar* bar = GetToolBarCtrl();
  if (!bar || index < 0 || index >= GetCount() || !(buttons_[index].style & TBBS_SEPARATOR)) return false;
  auto* slider = new wxSlider(bar, WxIdFromCommand(id), 0, 0, 1, wxDefaultPosition, wxSize(width, -1), wxSL_HORIZONTAL);
  SetButtonInfo(index, id, TBBS_SEPARATOR, width);
  return SetButtonControl(index, slider);
}

// Takes the controls' tools off, clears the bar, then adds everything in list order. The order
// matters: a control's tool still on the bar at ClearTools would take the control with it.
void CToolBar::Rebuild() {
  wxToolBar* bar = GetToolBarCtrl();
  if (!bar) return;
  // Controls belong to the bar: their tools are taken off and put back, as deleting a
  // tool would destroy its control.
  std::unordered_map<const wxControl*, wxToolBarToolBase*> controlTools;
  for (const Button& button : buttons_) {
    if (!button.control) continue;
    // RemoveTool hands the tool back undeleted. It finds nothing for a control placed for the
    // first time, which then goes in through AddControl.
    if (wxToolBarToolBase* tool = bar->RemoveTool(button.control->GetId())) {
      controlTools[button.control] = tool;
    }
  }
  bar->ClearTools();
  bar->SetToolBitmapSize(wxSize(imageSize_.cx, imageSize_.cy));
  // Counts plain buttons only, as separators and controls use up no image: the ids 10, 0, 11 take
  // images 0 and 1.
  int image = 0;
  for (const Button& button : buttons_) {
    if (button.control) {
      if (button.width > 0) button.control->SetSize(button.width, -1);
      const auto kept = controlTools.find(button.control);
      if (kept != controlTools.end()) {
        bar->AddTool(kept->second);
        controlTools.erase(kept);
      } else {
        bar->AddControl(button.control);
      }
    } else if (button.style & TBBS_SEPARATOR) {
      bar->AddSeparator();
    } else {
      // A button beyond the end of the strip still needs a bitmap, so it gets a new one of the
      // image size.
      wxBitmap bitmap = image < static_cast<int>(images_.size())
                            ? images_[image]
                            : wxBitmap(imageSize_.cx, imageSize_.cy);
      ++image;
      // A new tool starts enabled and unpressed, whatever the old one showed, until the next
      // OnUpdateCmdUI.
      bar->AddCheckTool(WxIdFromCommand(button.id), wxString(), bitmap);
    }
  }
  // The toolkit lays out added tools only when the bar is realized.
  bar->Realize();
}

// A bar with id 59392 is kept as "Bar59392", so ids have to differ between bars and stay the same
// from run to run.
std::string CToolBar::GetLayoutName() const { return "Bar" + std::to_string(GetDlgCtrlID()); }

void CToolBar::OnUpdateCmdUI(CFrameWnd* target) {
  wxToolBar* bar = GetToolBarCtrl();
  if (!bar) return;
  for (const Button& button : buttons_) {
    if (button.style & TBBS_SEPARATOR) continue;
    // The update object lives for one button only; what the route answers is written straight to
    // the tool with that command id.
    ButtonCmdUI ui(bar, button.id);
    ui.DoUpdate(target, true);
  }
}

bool CToolBar::IsButtonEnabled(unsigned id) const {
  wxToolBar* bar = GetToolBarCtrl();
  return bar && bar->GetToolEnabled(WxIdFromCommand(id));
}

bool CToolBar::IsButtonChecked(unsigned id) const {
  wxToolBar* bar = GetToolBarCtrl();
  return bar && bar->GetToolState(WxIdFromCommand(id));
}
