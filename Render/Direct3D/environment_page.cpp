/*
 * Moves the fog, ambient and background settings between a settings record and the controls of a
 * property page. OnInitDialog copies the record into members, DoDataExchange carries members to
 * and from the controls, and OnOK writes them back. The record is used through a pointer without a
 * null check, so it must exist as long as the page does.
 */
#include "Render/Direct3D/settings_pages.h"
#include "ui/data_exchange.h"

namespace {

constexpr unsigned kEnvironmentPage = 102;
constexpr std::uint32_t kFogLinear = 3;

}  // namespace

CEnvironmentPage::CEnvironmentPage(CEnvironmentSettings* settings)
    : CPropertyPage(kEnvironmentPage, "Environment"), settings_(settings) {}

bool CEnvironmentPage::OnInitDialog() {
  const CEnvironmentSettings& s = *settings_;
  fogEnable_ = static_cast<int>(s.fogEnable);
  ambientEnable_ = static_cast<int>(s.ambientEnable);
  solidBackground_ = static_cast<int>(s.solidBackground);
  fogMode_ = static_cast<int>(s.fogMode % 3);  // linear (3) is the first radio, exponential (1) the second
  fogStart_ = s.fogStart;
  fogEnd_ = s.fogEnd;
  fogDensity_ = s.fogDensity;
  // The base call comes between the two groups: in MFC's scheme it runs DoDataExchange, which
  // shows the members set above and attaches the colour controls used below.
  CPropertyPage::OnInitDialog();
  ambient_.SetColor(s.ambientColor);
  fog_.SetColor(s.fogColor);
  background_.SetColor(s.backgroundColor);
  return true;
}

void CEnvironmentPage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, 1035, ambient_);
  DDX_Control(dx, 1036, fog_);
  DDX_Control(dx, 1038, background_);
  DDX_Check(dx, 1020, fogEnable_);
  DDX_Check(dx, 1021, ambientEnable_);
  DDX_Check(dx, 1022, solidBackground_);
  DDX_Radio(dx, 1031, fogMode_);
  DDX_Text(dx, 1023, fogStart_);
  DDX_Text(dx, 1028, fogEnd_);
  DDX_Text(dx, 1034, fogDensity_);
  DDV_MinMaxFloat(dx, fogDensity_, 0.0f, 1.0f);
}

void CEnvironmentPage::OnOK() {
  CEnvironmentSettings& s = *settings_;
  s.ambientColor = ambient_.GetColor();
  s.fogColor = fog_.GetColor();
  s.backgroundColor = background_.GetColor();
  s.fogEnable = static_cast<std::uint32_t>(fogEnable_);
  s.ambientEnable = static_cast<std::uint32_t>(ambientEnable_);
  s.solidBackground = static_cast<std::uint32_t>(solidBackground_);
  // Undoes the modulo of OnInitDialog: radio 0 becomes 3, while 1 and 2 stay as they are.
  s.fogMode = fogMode_ == 0 ? kFogLinear : static_cast<std::uint32_t>(fogMode_ % 3);
  s.fogStart = fogStart_;
  s.fogEnd = fogEnd_;
  s.fogDensity = fogDensity_;
}
