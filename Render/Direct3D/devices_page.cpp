/*
 * Edits a working copy of the windowed and full-screen choices through three combo boxes. Opening
 * the page resolves the stored driver and devices against the catalogue and fills the lists; a
 * vector beside each list maps an item's index to its record. Selection changes go straight into
 * the working copy, and a new full-screen device also refills the modes, because they are filtered
 * by device. OnOK reads the lists once more and falls back to the values at opening where a list
 * offers no usable selection.
 */
#include "Render/Direct3D/devices_page.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "ui/data_exchange.h"

namespace {

constexpr unsigned kDevicesPage = 6001;
constexpr int kFullscreenMode = 1001;
constexpr int kFullscreenDevice = 1004;
constexpr int kWindowedDevice = 1005;

// The item of `items` standing for `wanted`, -1 when none does.
template <class T>
int IndexOf(const std::vector<T*>& items, const T* wanted) {
  // A null `wanted` gives -1 even for a filled list; as a combo-box index, -1 means no selection.
  const auto found = std::find(items.begin(), items.end(), wanted);
  return wanted && found != items.end() ? static_cast<int>(found - items.begin()) : -1;
}

// The selected item's record when it is not the value at opening, else that value.
template <class T>
T* ChosenOrOpening(const CComboBox& list, const std::vector<T*>& items, T* atOpening) {
  // With nothing selected the index is negative, and a list that was never filled has no items, so
  // both cases end at the opening value.
  const int selected = list.GetCurSel();
  if (selected >= 0 && static_cast<std::size_t>(selected) < items.size() && items[selected] != atOpening)
    return items[selected];
  return atOpening;
}

}  // namespace

CDevicesPage::CDevicesPage(DeviceSelection* selection) : CPropertyPage(kDevicesPage, "Devices"), selection_(selection) {
  // The handlers capture `this`, so the page must stay at its address while notifications can
  // arrive.
  AddNotify(kFullscreenDevice, CBN_SELCHANGE, [this] { OnFullscreenDevice(); });
  AddNotify(kFullscreenMode, CBN_SELCHANGE, [this] { OnFullscreenMode(); });
  AddNotify(kWindowedDevice, CBN_SELCHANGE, [this] { OnWindowedDevice(); });
}

void CDevicesPage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kWindowedDevice, windowedDevices_);
  DDX_Control(dx, kFullscreenDevice, fullscreenDevices_);
  DDX_Control(dx, kFullscreenMode, fullscreenModes_);
}

bool CDevicesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!selection_) return true;
  RenderChoice& full = selection_->fullscreen;
  // GetGuid gives null for the primary driver and null looks up the primary driver, so a missing
  // driver and a primary one resolve alike. An unknown GUID takes GetDriver's fallback.
  full.driver = GetDriver(full.driver ? full.driver->GetGuid() : nullptr);
  FillWindowedDevices();
  // Devices come before modes: this call settles full.device, by which FillFullscreenModes
  // filters.
  FillFullscreenDevices();
  FillFullscreenModes();
  return true;
}

void CDevicesPage::FillWindowedDevices() {
  RenderChoice& windowed = selection_->windowed;
  windowedDevices_.ResetContent();
  windowedItems_.clear();
  if (!windowed.driver) return;
  // With a mode set, the result is a device that can render it, or null when there is none.
  windowed.device =
      GetDevice(windowed.driver, windowed.device ? &windowed.device->guid : nullptr, windowed.mode);
  for (CDeviceInfo* device = windowed.driver->devices.first; device; device = device->next) {
    if (!windowed.mode || !windowed.mode->IsCompatible(device)) continue;
    // Text and record are appended together so that item index and vector index agree; a combo box
    // that sorts its items would break the pairing.
    windowedDevices_.AddString(device->name);
    windowedItems_.push_back(device);
  }
  windowedDevices_.SetCurSel(IndexOf(windowedItems_, windowed.device));
}

void CDevicesPage::FillFullscreenDevices() {
  RenderChoice& full = selection_->fullscreen;
  fullscreenDevices_.ResetContent();
  fullscreenItems_.clear();
  if (!full.driver) return;
  // No mode is passed, so the device is not limited by the current mode; the mode list is narrowed
  // to the device instead.
  full.device = GetDevice(full.driver, full.device ? &full.device->guid : nullptr, nullptr);
  for (CDeviceInfo* device = full.driver->devices.first; device; device = device->next) {
    fullscreenDevices_.AddString(device->name);
    fullscreenItems_.push_back(device);
  }
  fullscreenDevices_.SetCurSel(IndexOf(fullscreenItems_, full.device));
}

void CDevicesPage::FillFullscreenModes() {
  const RenderChoice& full = selection_->fullscreen;
  fullscreenModes_.ResetContent();
  modeItems_.clear();
  if (!full.driver || !full.device || !full.driver->modes.first) return;
  // Without a current mode this proposes 640 x 480 x 16, or GetMode's fallback. The proposal is
  // only selected in the list, not stored in full.mode; OnOK picks it up from there.
  const CModeInfo* toSelect = full.mode ? full.mode : GetMode(full.driver, 640, 480, 16, full.device);

  std::vector<CModeInfo*> modes;
  for (CModeInfo* mode = full.driver->modes.first; mode; mode = mode->next) modes.push_back(mode);
  // Depth counts first, then width, then height: 640 x 480 x 16, 1024 x 768 x 16, 640 x 480 x 32.
  // Modes equal in all three keep their enumeration order.
  std::stable_sort(modes.begin(), modes.end(), [](const CModeInfo* a, const CModeInfo* b) {
    return std::make_tuple(a->GetBitDepth(), a->GetWidth(), a->GetHeight()) <
           std::make_tuple(b->GetBitDepth(), b->GetWidth(), b->GetHeight());
  });
  for (CModeInfo* mode : modes) {
    if (!mode->IsCompatible(full.device)) continue;
    // Three 32-bit numbers of up to 10 digits and two separators of 3 characters need 36
    // characters and the terminator.
    char label[64];
    std::snprintf(label, sizeof label, "%u x %u x %u", static_cast<unsigned>(mode->GetWidth()),
                  static_cast<unsigned>(mode->GetHeight()), static_cast<unsigned>(mode->GetBitDepth()));
    fullscreenModes_.AddString(label);
    modeItems_.push_back(mode);
  }
  fullscreenModes_.SetCurSel(IndexOf(modeItems_, toSelect));
}

void CDevicesPage::OnFullscreenDevice() {
  const int selected = fullscreenDevices_.GetCurSel();
  if (selected < 0 || static_cast<std::size_t>(selected) >= fullscreenItems_.size()) return;
  CDeviceInfo* device = fullscreenItems_[selected];
  // Picking the same device again leaves the mode list and its selection alone.
  if (device == selection_->fullscreen.device) return;
  selection_->fullscreen.device = device;
  FillFullscreenModes();
}

void CDevicesPage::OnFullscreenMode() {
  const int selected = fullscreenModes_.GetCurSel();
  if (selected >= 0 && static_cast<std::size_t>(selected) < modeItems_.size())
    selection_->fullscreen.mode = modeItems_[selected];
}

void CDevicesPage::OnWindowedDevice() {
  const int selected = windowedDevices_.GetCurSel();
  if (selected >= 0 && static_cast<std::size_t>(selected) < windowedItems_.size())
    selection_->windowed.device = windowedItems_[selected];
}

void CDevicesPage::OnOK() {
  if (!selection_) return;
  DeviceSelection& s = *selection_;
  if (!s.fullscreen.driver) s.fullscreen.driver = s.fullscreenAtOpening.driver;
  // The lists decide here, not the working fields, so a preselected item counts even if the user
  // never touched it.
  s.fullscreen.device = ChosenOrOpening(fullscreenDevices_, fullscreenItems_, s.fullscreenAtOpening.device);
  s.fullscreen.mode = ChosenOrOpening(fullscreenModes_, modeItems_, s.fullscreenAtOpening.mode);
  s.windowed.device = ChosenOrOpening(windowedDevices_, windowedItems_, s.windowedAtOpening.device);
}
