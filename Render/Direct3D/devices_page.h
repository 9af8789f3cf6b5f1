// The Devices page of the render options: the windowed device, and the full-screen device
// and display mode, chosen on a working copy of the engine's choices.
#pragma once

#include <vector>

#include "Render/Direct3D/device_selection.h"
#include "ui/combo_box.h"
#include "ui/property_sheet.h"

class CDevicesPage : public CPropertyPage {
 public:
  explicit CDevicesPage(DeviceSelection* selection);

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void FillWindowedDevices();
  void FillFullscreenDevices();
  void FillFullscreenModes();
  void OnFullscreenDevice();
  void OnFullscreenMode();
  void OnWindowedDevice();

  DeviceSelection* selection_;
  CComboBox windowedDevices_;
  CComboBox fullscreenDevices_;
  CComboBox fullscreenModes_;
  // What each list's items stand for, by item index.
  std::vector<CDeviceInfo*> windowedItems_;
  std::vector<CDeviceInfo*> fullscreenItems_;
  std::vector<CModeInfo*> modeItems_;
};
