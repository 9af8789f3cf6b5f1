// The "Cameras" page: the desk's cameras in a list, the selected one's field of view,
// clip planes and fog range, and the camera the current viewport looks through.
#pragma once

#include <cstdint>
#include <string>

#include "app/scene_options/clip_checks.h"
#include "app/scene_options/entry_copy.h"
#include "ui/combo_box.h"
#include "ui/property_sheet.h"
#include "vxq/scene_records.h"

class CCamerasPage : public CPropertyPage {
 public:
  explicit CCamerasPage(CDskTbl* desk);

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  // The camera the viewport will look through after OK.
  std::uint16_t CurrentCamera() const { return current_; }

 private:
  void LoadCamera(std::uint16_t index);
  void StoreCamera(std::uint16_t index);
  void OnSelectionChange();
  void OnRadio();
  void OnSetCurrent();
  void ShowLine(std::uint16_t index, bool current);

  CDskTbl* desk_;
  EntryCopy<camera> cameras_;
  std::uint16_t current_;
  CComboBox list_;
  std::string name_;
  CameraValues values_;
};
