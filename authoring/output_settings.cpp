/*
 * Keeps the process-wide output settings, moves them to and from the profile and works out from
 * them how large the written frames are. Loading, restoring defaults and the size rule all share
 * g_settings. ExportFrameSize picks the base size, lets ComputeOutputSize fit the source picture
 * into it and then lowers movies; SavedFrameSize runs the same path on the stored profile values
 * and puts the current ones back.
 */
#include "authoring/output_settings.h"

#include <algorithm>

#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "platform/profile.h"

OutputSettings g_settings;
// A const object without an initialiser compiles only while every member of OutputSettings has its
// own default value.
const OutputSettings kDefaultSettings;

namespace {

constexpr const char* kSection = "Settings";

// Ties a profile key to a member, so loading and saving walk one table and cannot drift apart.
struct Key {
  const char* name;
  int OutputSettings::*value;
};
// The order in which the values are read and written.
constexpr Key kKeys[] = {
    {"MaximumZoom", &OutputSettings::maximumZoom}, {"JpegQuality", &OutputSettings::jpegQuality},
    {"ImageScale", &OutputSettings::imageScale},   {"OutputWidth", &OutputSettings::outputWidth},
    {"OutputHeight", &OutputSettings::outputHeight}, {"SaveHTML", &OutputSettings::saveHtml},
    {"SavePanel", &OutputSettings::savePanel},     {"AutoBlend", &OutputSettings::autoBlend},
    {"AutoContrast", &OutputSettings::autoContrast}, {"SaveFormat", &OutputSettings::saveFormat},
    {"AlterFormat", &OutputSettings::alterFormat},
};

}  // namespace

int LoadSettings() {
  for (const Key& key : kKeys) g_settings.*key.value = ProfileGetInt(kSection, key.name, g_settings.*key.value);
  return 0;
}

int SaveSettings() {
  for (const Key& key : kKeys) ProfileWriteInt(kSection, key.name, g_settings.*key.value);
  return 0;
}

void RestorePageDefaults() {
  g_settings.saveHtml = kDefaultSettings.saveHtml;
  g_settings.savePanel = kDefaultSettings.savePanel;
  g_settings.outputWidth = kDefaultSettings.outputWidth;
  g_settings.outputHeight = kDefaultSettings.outputHeight;
}

void RestoreImageDefaults() {
  g_settings.autoBlend = kDefaultSettings.autoBlend;
  g_settings.autoContrast = kDefaultSettings.autoContrast;
  g_settings.imageScale = kDefaultSettings.imageScale;
  g_settings.jpegQuality = kDefaultSettings.jpegQuality;
  g_settings.maximumZoom = kDefaultSettings.maximumZoom;
  g_settings.saveFormat = kDefaultSettings.saveFormat;
  g_settings.alterFormat = kDefaultSettings.alterFormat;
}

void SetFormatFromPath(const char* path) {
  const std::string ext = PathExtUpper(path);
  if (ext == ".VXQ") g_settings.saveFormat = 0;
  else if (ext == ".MOV") g_settings.saveFormat = 1;
  else if (ext == ".JPG") g_settings.saveFormat = 2;
  else if (ext == ".AVI") g_settings.saveFormat = 3;
}

float ZoomFactor() { return static_cast<float>(g_settings.maximumZoom) * 0.01f + 1.0f; }

int ComputeOutputSize(int& width, int& height) {
  const float sourceWidth = g_vorlex.sourceWidth, sourceHeight = g_vorlex.sourceHeight;
  const bool panel = g_settings.savePanel != 0;
  const int baseWidth = panel ? kPanelWidth : g_settings.outputWidth;
  const int baseHeight = panel ? kPanelHeight : g_settings.outputHeight;
  // A series without a measured size has nothing to fit: its pictures were refused.
  if (sourceWidth <= 0.0f || sourceHeight <= 0.0f || baseHeight <= 0) return 0;
  // The height the source takes at the base width, relative to the base height: 380 x 210 with a
  // 1000 x 800 source gives 304 / 210, about 1.45.
  const float ratio = static_cast<float>(baseWidth) * sourceHeight / sourceWidth / static_cast<float>(baseHeight);
  int w = baseWidth, h = baseHeight;
  // Only these two formats are enlarged for zooming; the defaults give 2.0 x 0.75 = 1.5, so 380 x
  // 210 becomes 570 x 315.
  if (g_settings.saveFormat == 0 || g_settings.saveFormat == 1) {
    const float zoom = (static_cast<float>(g_settings.maximumZoom) * 0.01f + 1.0f) *
                       static_cast<float>(g_settings.imageScale) * 0.01f;
    w = static_cast<int>(static_cast<float>(baseWidth) * zoom);
    h = static_cast<int>(static_cast<float>(baseHeight) * zoom);
  }
  // Above 1 the source is too tall for the box and the width shrinks, here 570 / 1.45 to 393;
  // otherwise the height does.
  if (ratio > 1.0f) w = static_cast<int>(static_cast<float>(w) / ratio);
  else h = static_cast<int>(static_cast<float>(h) * ratio);
  // Frames are not made larger than the source picture.
  if (static_cast<float>(w) > sourceWidth) w = static_cast<int>(sourceWidth);
  if (static_cast<float>(h) > sourceHeight) h = static_cast<int>(sourceHeight);
  if (w == 0) w = 1;
  if (h == 0) h = 1;
  if (w == width && h == height) return 0;
  width = w;
  height = h;
  return 1;
}

void ExportFrameSize(int& width, int& height) {
  const bool panel = g_settings.savePanel != 0;
  // Set first, because ComputeOutputSize leaves both values alone when the source has no measured
  // size.
  width = panel ? kPanelWidth : g_settings.outputWidth;
  height = panel ? kPanelHeight : g_settings.outputHeight;
  ComputeOutputSize(width, height);
  if (g_settings.saveFormat == 1) {
    // The width follows the lowered height to keep the proportions: 393 x 315 becomes 373 x 299.
    const int lowered = std::max(16, height - 16);
    width = lowered * width / height;
    height = lowered;
  }
}

void SavedFrameSize(const char* path, int& width, int& height) {
  const OutputSettings current = g_settings;
  LoadSettings();
  // Must follow LoadSettings, which overwrites saveFormat with the stored one.
  SetFormatFromPath(path);
  ExportFrameSize(width, height);
  g_settings = current;
}
