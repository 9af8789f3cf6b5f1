// Shared pieces of the settings tests: the defaults put back before each test, and a
// settings file read from a string.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "base/trace.h"
#include "scene/table/view_layouts.h"
#include "settings/settings_reader.h"

inline void RestoreDefaultSettings() {
  fullscreenMode = 0;
  mouseSens = 1.0f;
  barMain = 1;
  scaleUnit = 1.0f;
  inertia = 4.0f;
  netMode = 0;
  autoPlayMode = 1;
  horMov = 0;
  activity = 0;
  splitWidth = 0;
  veloStep = 1.0f;
  std::strcpy(dataFile, "");
  std::strcpy(helpFile, "Main.hlp");
  g_clients.clear();
  g_viewItems.clear();
}

// Applies `text` as the contents of a settings file.
inline void ApplySettingsText(const std::string& text,
                              SettingsSource source = SettingsSource::kProgram,
                              IVXQManager* bus = nullptr) {
  CSettingsReader reader;
  reader.file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ApplySettingsFile(reader, source, bus);
}
