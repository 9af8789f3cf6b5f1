/*
 * Moves the drawing settings between a settings record and a property page. Values pass from the
 * record to members in OnInitDialog, between members and controls in DoDataExchange, and back to
 * the record in OnOK. Shade and fill are held as zero-based radio indices, so the conversions in
 * OnInitDialog and OnOK must stay exact inverses.
 */
#include "Render/Direct3D/settings_pages.h"
#include "ui/data_exchange.h"

namespace {

constexpr unsigned kRenderPage = 132;
// The shade-mode radios, in the order of D3DSHADEMODE (their ids are not consecutive).
constexpr int kShadeRadios[] = {1001, 1004, 1005};

}  // namespace

CRenderPage::CRenderPage(CRenderSettings* settings) : CPropertyPage(kRenderPage, "Render"), settings_(settings) {}

bool CRenderPage::OnInitDialog() {
  const CRenderSettings& s = *settings_;
  shade_ = static_cast<int>(s.shadeMode) - 1;
  // The fill radios run opposite to the stored values: 3 is the first radio (0) and 1 the last
  // (2).
  fill_ = 3 - static_cast<int>(s.fillMode);
  zBuffer_ = static_cast<int>(s.zBuffer);
  dither_ = static_cast<int>(s.dither);
  specular_ = static_cast<int>(s.specular);
  textures_ = static_cast<int>(s.textures);
  antialias_ = static_cast<int>(s.antialias);
  sendToExternalTarget_ = static_cast<int>(s.sendToExternalTarget);
  renderOff_ = static_cast<int>(s.renderOff);
  order_ = static_cast<int>(s.order);
  return CPropertyPage::OnInitDialog();
}

void CRenderPage::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, 1017, zBuffer_);
  DDX_Check(dx, 1003, dither_);
  DDX_Check(dx, 1035, specular_);
  DDX_Check(dx, 1036, textures_);
  DDX_Check(dx, 1018, antialias_);
  DDX_Check(dx, 1043, sendToExternalTarget_);
  DDX_Check(dx, 1029, renderOff_);
  DDX_Radio(dx, 1038, order_);
  DDX_Radio(dx, 1006, fill_);
  // DDX_Radio expects a group of consecutive buttons, so the shade radios are read and set one by
  // one. When saving, -1 remains if none is checked.
  if (dx->m_bSaveAndValidate) {
    shade_ = -1;
    for (int index = 0; index < 3; ++index)
      if (IsDlgButtonChecked(kShadeRadios[index])) shade_ = index;
  } else {
    for (int index = 0; index < 3; ++index) CheckDlgButton(kShadeRadios[index], index == shade_ ? 1 : 0);
  }
}

void CRenderPage::OnOK() {
  CRenderSettings& s = *settings_;
  // The default shade mode 2 was shown as index 1 and returns here as 2.
  s.shadeMode = static_cast<std::uint32_t>(shade_ + 1);
  s.fillMode = static_cast<std::uint32_t>(3 - fill_);
  s.zBuffer = static_cast<std::uint32_t>(zBuffer_);
  s.dither = static_cast<std::uint32_t>(dither_);
  s.specular = static_cast<std::uint32_t>(specular_);
  s.textures = static_cast<std::uint32_t>(textures_);
  s.antialias = static_cast<std::uint32_t>(antialias_);
  s.sendToExternalTarget = static_cast<std::uint32_t>(sendToExternalTarget_);
  s.renderOff = static_cast<std::uint32_t>(renderOff_);
  s.order = static_cast<std::uint32_t>(order_);
}
