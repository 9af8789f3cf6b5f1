// The "Objects" page: the desk's objects in a list, the selected one's face and vertex
// counts and the fill mode forced on it.
#pragma once

#include <cstdint>
#include <string>

#include "app/scene_options/entry_copy.h"
#include "ui/combo_box.h"
#include "ui/property_sheet.h"
#include "vxq/scene_records.h"

class CObjectsPage : public CPropertyPage {
 public:
  explicit CObjectsPage(CDskTbl* desk);

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  void LoadObject(std::uint16_t index);
  void StoreObject(std::uint16_t index);
  void OnSelectionChange();

  EntryCopy<object> objects_;
  CComboBox list_;
  std::string name_;
  int faces_ = 0;
  int vertices_ = 0;
  int forceFill_ = 0;
  int fillMode_ = 0;  // 0 Solid, 1 Wireframe, 2 Point
};
