// The image chooser's view mode kept in the profile per command: read into the chooser
// before it opens and written back when it has closed (the user may have switched it).
#pragma once

#include "authoring/image_chooser.h"
#include "platform/profile.h"

class ChooserViewMode {
 public:
  ChooserViewMode(CDlgImage& chooser, const char* key) : chooser_(chooser), key_(key) {
    chooser.viewMode = ProfileGetInt("Settings", key, FILE_VIEW_LIST);
  }
  ~ChooserViewMode() { ProfileWriteInt("Settings", key_, chooser_.viewMode); }
  ChooserViewMode(const ChooserViewMode&) = delete;
  ChooserViewMode& operator=(const ChooserViewMode&) = delete;

 private:
  CDlgImage& chooser_;
  const char* key_;
};
