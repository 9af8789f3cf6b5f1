/*
 * Edits the texture settings record through a property page. OnInitDialog copies the record into
 * members, DoDataExchange moves values between members and controls, and OnOK writes the members
 * back and works out whether textures must be rebuilt. The format list comes from the enumerated
 * format table, and two handlers keep the mip-mapping box in step with the chosen format and the
 * reduction filter in step with that box.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>

#include "Render/Direct3D/settings_pages.h"
#include "Render/Direct3D/texture_format_state.h"
#include "Render/Direct3D/texture_formats.h"
#include "ui/data_exchange.h"

namespace {

constexpr unsigned kTexturePage = 133;
constexpr int kMipMapping = 1021;
constexpr int kReduce = 1037;
constexpr int kPixelFormat = 1032;
// Both constants are rows of the reduce box. The record holds the row plus one, so these are
// stored as 2 and 6.
constexpr int kReduceLinear = 1;
constexpr int kReduceLinearMipLinear = 5;

// A 5-6-5 format reads "R:5  G:6  B:5  A:0".
std::string FormatLabel(const TextureFormat& format) {
  char label[64];
  if (format.palettized) {
    std::snprintf(label, sizeof label, "%d-bit Palettized", format.bitCount);
  } else {
    std::snprintf(label, sizeof label, "R:%d  G:%d  B:%d  A:%d", format.redBits, format.greenBits, format.blueBits,
                  format.alphaBits);
  }
  return label;
}

}  // namespace

CTexturePage::CTexturePage(CTextureSettings* settings)
    : CPropertyPage(kTexturePage, "Texture"), settings_(settings) {
  settings_->changed = 0;
  AddCommand(kMipMapping, [this] { OnMipMapping(); });
  AddNotify(kPixelFormat, CBN_SELCHANGE, [this] { FollowPixelFormat(); });
}

bool CTexturePage::OnInitDialog() {
  CTextureSettings& s = *settings_;
  // Filter values in the record start at 1, while combo box rows start at 0; OnOK adds the 1 back.
  magnify_ = static_cast<int>(s.magnifyFilter) - 1;
  reduceIndex_ = static_cast<int>(s.reduceFilter) - 1;
  perspective_ = static_cast<int>(s.perspectiveCorrect);
  mipMapping_ = static_cast<int>(s.mipMapping);
  colorKey_ = static_cast<int>(s.colorKey);
  alphaBlend_ = static_cast<int>(s.alphaBlend);
  autoManagement_ = static_cast<int>(s.autoManagement);
  size_ = static_cast<int>(s.force256);
  // The record takes the format actually in use, so OnOK detects a change against that and not
  // against an older stored choice.
  s.pixelFormatIndex = g_currentTextureFormat;
  pixelFormat_ = s.pixelFormatIndex;
  CPropertyPage::OnInitDialog();
  // The list is filled after the base class call because it needs the combo box that DDX_Control
  // attaches.
  FillPixelFormats();
  return true;
}

void CTexturePage::FillPixelFormats() {
  pixelFormats_.ResetContent();
  // With no format in use the list stays empty and disabled, so no row can be chosen.
  if (pixelFormat_ < 0) {
    pixelFormats_.EnableWindow(false);
    return;
  }
  const int count = std::min(g_textureFormatCount, kMaxTextureFormats);
  // Rows are added in table order and the row number serves as the format index, so the box must
  // not sort its entries.
  for (int index = 0; index < count; ++index) pixelFormats_.AddString(FormatLabel(g_textureFormats[index]));
  pixelFormats_.SetCurSel(pixelFormat_);
  FollowPixelFormat();
}

void CTexturePage::FollowPixelFormat() {
  const int selected = pixelFormats_.GetCurSel();
  // The selection is -1 when no row is chosen, so the range is tested before the table is read.
  const bool palettized = selected >= 0 && selected < g_textureFormatCount && selected < kMaxTextureFormats &&
                          g_textureFormats[selected].palettized;
  if (palettized) CheckDlgButton(kMipMapping, 0);
  if (CWnd* box = GetDlgItem(kMipMapping)) box->EnableWindow(!palettized);
}

void CTexturePage::OnMipMapping() {
  // Rows 2 and up are the filters that use mip levels. Checking the box on row 0 moves to row 5,
  // unchecking it on row 4 moves to row 1, and a row that already fits is kept.
  const int reduce = reduce_.GetCurSel();
  if (IsDlgButtonChecked(kMipMapping)) {
    if (reduce < 2) reduce_.SetCurSel(kReduceLinearMipLinear);
  } else if (reduce > 1) {
    reduce_.SetCurSel(kReduceLinear);
  }
}

void CTexturePage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kReduce, reduce_);
  DDX_Control(dx, kPixelFormat, pixelFormats_);
  DDX_CBIndex(dx, 1036, magnify_);
  DDX_CBIndex(dx, kReduce, reduceIndex_);
  DDX_Check(dx, 1022, perspective_);
  DDX_Check(dx, kMipMapping, mipMapping_);
  DDX_Check(dx, 1019, colorKey_);
  DDX_Check(dx, 1020, alphaBlend_);
  DDX_Check(dx, 1039, autoManagement_);
  DDX_Radio(dx, 1028, size_);
  // The selection is only read here; setting it is left to FillPixelFormats, since the list has no
  // rows before that.
  if (dx->m_bSaveAndValidate) pixelFormat_ = pixelFormats_.GetCurSel();
}

// Works from the members and not the controls, so a saving exchange must have run before it.
void CTexturePage::OnOK() {
  CTextureSettings& s = *settings_;
  s.changed = 0;
  s.magnifyFilter = static_cast<std::uint32_t>(magnify_ + 1);
  s.reduceFilter = static_cast<std::uint32_t>(reduceIndex_ + 1);
  s.perspectiveCorrect = static_cast<std::uint32_t>(perspective_);
  s.colorKey = static_cast<std::uint32_t>(colorKey_);
  s.alphaBlend = static_cast<std::uint32_t>(alphaBlend_);
  // Fields that need the textures made anew mark the record changed.
  const auto store = [&s](auto& field, int value) {
    using Field = std::remove_reference_t<decltype(field)>;
    // Converting to the field's own type first makes an int -1 equal to the same value held in an
    // unsigned field.
    if (field == static_cast<Field>(value)) return;
    field = static_cast<Field>(value);
    s.changed = 1;
  };
  store(s.pixelFormatIndex, pixelFormat_);
  store(s.mipMapping, mipMapping_);
  store(s.autoManagement, autoManagement_);
  store(s.force256, size_);
}
