// The pages of the render options that edit the settings records: render states,
// texture states, and fog, ambient light and background. Each page copies its record into
// its members when it opens and writes them back on OK.
#pragma once

#include <cstdint>

#include "Render/Direct3D/color_static.h"
#include "Render/Direct3D/render_settings.h"
#include "ui/combo_box.h"
#include "ui/property_sheet.h"

class CRenderPage : public CPropertyPage {
 public:
  explicit CRenderPage(CRenderSettings* settings);
  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CRenderSettings* settings_;
  int zBuffer_ = 0, dither_ = 0, specular_ = 0, textures_ = 0, antialias_ = 0;
  int sendToExternalTarget_ = 0, renderOff_ = 0;
  int order_ = 0;  // radio index: back to front, front to back
  int shade_ = 0;  // radio index: flat, Gouraud, Phong
  int fill_ = 0;   // radio index: solid, wireframe, point
};

class CTexturePage : public CPropertyPage {
 public:
  // Clears the record's changed flag.
  explicit CTexturePage(CTextureSettings* settings);
  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void FillPixelFormats();
  // A palettized format cannot be mip-mapped: the box is cleared and disabled.
  void FollowPixelFormat();
  void OnMipMapping();

  CTextureSettings* settings_;
  CComboBox reduce_;
  CComboBox pixelFormats_;
  int magnify_ = 0, reduceIndex_ = 0;
  int perspective_ = 0, mipMapping_ = 0, colorKey_ = 0, alphaBlend_ = 0, autoManagement_ = 0;
  int size_ = 0;  // radio index: automatic, 256 x 256
  int pixelFormat_ = -1;
};

class CEnvironmentPage : public CPropertyPage {
 public:
  explicit CEnvironmentPage(CEnvironmentSettings* settings);
  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CEnvironmentSettings* settings_;
  CColorStatic ambient_, fog_, background_;
  int fogEnable_ = 0, ambientEnable_ = 0, solidBackground_ = 0;
  int fogMode_ = 0;  // radio index: linear, exponential
  float fogStart_ = 0, fogEnd_ = 0, fogDensity_ = 0;
};
