// The output settings that shape every saved object and published output, their
// defaults, the profile keys they live under, and the output-size rule.
#pragma once

#include "vxq/export.h"

struct OutputSettings {
  int saveFormat = 0;     // 0 object archive, 1 QuickTime VR movie, 2 JPEG strip, 3 AVI
  int alterFormat = 1;    // what the page offers without the viewer; 2 and 3 add the JPEG strip
  int saveHtml = 1;       // every save also writes the web page
  int savePanel = 0;      // viewer with control panel; frames of the panel size
  int outputWidth = 380;  // viewer size on the page
  int outputHeight = 210;
  int maximumZoom = 100;  // percent the viewer may zoom in; frames are made that much larger
  int imageScale = 75;    // percent of the zoomed size at which frames are written
  int jpegQuality = 75;
  int autoBlend = 1;      // tone correction evens out the brightness
  int autoContrast = 1;   // tone correction stretches the contrast
};

extern VXQ_EXPORT OutputSettings g_settings;
// Held apart from the current values: what the "Set Default" buttons restore.
extern VXQ_EXPORT const OutputSettings kDefaultSettings;

// The frames' size while the viewer panel is on, and the tone parameters of the export.
inline constexpr int kPanelWidth = 380;
inline constexpr int kPanelHeight = 210;
inline constexpr float kToneBrightness = 0.0f;
inline constexpr float kToneContrast = 20.0f;

// Reads / writes the eleven values in the profile section "Settings". Return 0.
int LoadSettings();
int SaveSettings();
// The web page group of "Set Default": page, panel, width and height.
void RestorePageDefaults();
// The image group: tone options, scale, quality, zoom, output and alternate format.
void RestoreImageDefaults();

// Output format from the path's extension: .VXQ 0, .MOV 1, .JPG 2, .AVI 3 (any case);
// any other extension leaves it.
void SetFormatFromPath(const char* path);
// The size of the published frames (the output-size rule) from the base size given in
// width and height and the series' largest picture; 1 when either value changed.
int ComputeOutputSize(int& width, int& height);
// The size of the frames an export writes at the current settings: the output-size rule
// from the base size (the panel's or the output size), 16 rows lower for movies.
void ExportFrameSize(int& width, int& height);
// The size of the frames a save to `path` writes: ExportFrameSize with the settings the
// profile holds and the format of the path's extension, as a save sets them; the
// current settings stay as they are.
void SavedFrameSize(const char* path, int& width, int& height);
// The factor the viewer may zoom by: maximum zoom x 0.01 + 1.0.
float ZoomFactor();
