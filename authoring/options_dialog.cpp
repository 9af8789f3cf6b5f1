/*
 * Edits a working copy of the output settings in a modal dialog. The constructor copies g_settings
 * into members, the handlers change those members, and OnOK writes them back, so leaving the
 * dialog another way drops the edits. UpdateData moves values through DoDataExchange, from the
 * controls with true and into them with false, and filling_ keeps the change handler quiet while
 * the dialog fills its own controls. The spin buttons step their field through the same exchange,
 * repeating on a timer while held.
 */
#include "authoring/options_dialog.h"

#include <string>

#include "authoring/output_settings.h"
#include "authoring/plugin_resources.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "ui/data_exchange.h"
#include "ui/message_loop.h"
#include "ui/resources.h"
#include "platform/window_messages.h"

namespace {

constexpr const char* kSection = "Settings";
constexpr std::uintptr_t kRepeatTimer = 1001;

constexpr const char* kOutputFormats[] = {"  VXQ   JAVA", "  MOV  QTVR", "  JPEG JScript", "  AVI    Format"};
constexpr const char* kAlternates[] = {"     <none>", "  Warning Text", "  JPEG Static", "  JPEG JScript"};

struct FieldLayout {
  int edit, down, up;
  float minimum, maximum;
};
// The rows follow the order of the constructor's settings array: width, height, image scale, JPEG
// quality, maximum zoom. Both are read with one index, so they must change together.
constexpr FieldLayout kFields[COptionsDlg::kFieldCount] = {
    {1023, 1175, 1176, 10, 1024}, {1024, 1177, 1178, 10, 1024}, {1026, 1179, 1180, 10, 100},
    {1027, 1181, 1182, 10, 100},  {1025, 1183, 1184, 0, 1000},
};
constexpr int kSwitches[] = {1155, 1140, 1157, 1158};
constexpr int kOutputList = 1194;
constexpr int kAlternateList = 1195;

// Brings any number into 0-3, so it can index the four formats or alternates. C++ keeps the sign
// of a remainder, hence the added 4: -1, a list without a selection, becomes 3.
int Modulo4(int v) { return ((v % 4) + 4) % 4; }

}  // namespace

// Pressing only starts the timer. A click released before the first tick steps once, on the
// release; a held button steps after initialDelay and then five times as fast, so a delay of 500
// repeats every 100.
CRepeatButton::CRepeatButton() {
  AddMessage(WM_LBUTTONDOWN, [this](WPARAM wParam, LPARAM lParam) {
    pressed_ = true;
    SetTimer(GetSafeHwnd(), kRepeatTimer, static_cast<std::uint32_t>(initialDelay));
    return DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
  });
  AddMessage(WM_TIMER, [this](WPARAM id, LPARAM lParam) {
    if (id != kRepeatTimer) return DefWindowProc(WM_TIMER, id, lParam);
    // No tick while a step shows a box; a tick queued before the release steps no more.
    KillTimer(GetSafeHwnd(), kRepeatTimer);
    // The timer is set anew only after a successful step, so a refused field ends the repeat.
    if (pressed_ && Step()) SetTimer(GetSafeHwnd(), kRepeatTimer, static_cast<std::uint32_t>(initialDelay / 5));
    return LRESULT{0};
  });
  AddMessage(WM_LBUTTONUP, [this](WPARAM wParam, LPARAM lParam) {
    // The timer stops before the last step, which may show a box.
    KillTimer(GetSafeHwnd(), kRepeatTimer);
    if (pressed_) {
      // Cleared before the last step, so a tick handled while that step shows a box does nothing.
      pressed_ = false;
      Step();
    }
    return DefWindowProc(WM_LBUTTONUP, wParam, lParam);
  });
}

void CRepeatButton::Prepare(CDialog* dialog, CSpinEdit* spinOwner, float buttonStep) {
  dialog_ = dialog;
  owner = spinOwner;
  step = buttonStep;
}

bool CRepeatButton::Step() {
  if (!dialog_ || !owner) return false;
  // The fields are read first, so the step starts from what the user has typed and not from an
  // older value.
  if (!dialog_->UpdateData(true)) {
    // A field that is no number stops the repeat; its box has been shown.
    pressed_ = false;
    return false;
  }
  // The step is cut to a whole number and the result held within the limits: one up from a width
  // of 1024 stays 1024. That still counts as a step, so the repeat goes on.
  owner->value = owner->Clamp(owner->value + static_cast<float>(static_cast<int>(step)));
  dialog_->UpdateData(false);
  return true;
}

COptionsDlg::COptionsDlg(CWnd* parent) : CDialog(kTemplate, parent) {
  const float settings[kFieldCount] = {
      static_cast<float>(g_settings.outputWidth), static_cast<float>(g_settings.outputHeight),
      static_cast<float>(g_settings.imageScale), static_cast<float>(g_settings.jpegQuality),
      static_cast<float>(g_settings.maximumZoom)};
  for (int i = 0; i < kFieldCount; ++i) {
    CSpinEdit& field = fields[i];
    field.editId = kFields[i].edit;
    field.downId = kFields[i].down;
    field.upId = kFields[i].up;
    field.minimum = kFields[i].minimum;
    field.maximum = kFields[i].maximum;
    field.value = field.remembered = settings[i];
  }
  saveHtml = g_settings.saveHtml;
  savePanel = g_settings.savePanel;
  autoBlend = g_settings.autoBlend;
  autoContrast = g_settings.autoContrast;
  // With the panel on, the fields show the panel's size while `remembered` keeps the user's own,
  // ready for when the panel is switched off.
  if (savePanel) {
    fields[kScreenWidth].value = fields[kScreenWidth].Clamp(kPanelWidth);
    fields[kScreenHeight].value = fields[kScreenHeight].Clamp(kPanelHeight);
  }

  for (const FieldLayout& layout : kFields) {
    AddNotify(static_cast<unsigned>(layout.edit), EN_CHANGE, [this] {
      if (!filling_) ClampFields();
    });
  }
  for (int id : kSwitches) AddCommand(static_cast<unsigned>(id), [this] { OnSwitchClicked(); });
  AddCommand(1188, [this] { OnPageDefaults(); });
  AddCommand(1187, [this] { OnImageDefaults(); });
  AddNotify(kOutputList, CBN_SELCHANGE, [this] { FillAlternates(); });
  AddNotify(kAlternateList, CBN_SELCHANGE, [this] {
    // Each output format keeps its own alternate, so switching formats and back restores the
    // earlier choice.
    if (alternateList_.GetSafeHwnd()) alternates[SelectedFormat()] = Modulo4(alternateList_.GetCurSel());
  });
}

int COptionsDlg::SelectedFormat() const {
  // Before the list exists the answer is format 0.
  return Modulo4(outputList_.GetSafeHwnd() ? outputList_.GetCurSel() : 0);
}

bool COptionsDlg::OnInitDialog() {
  filling_ = true;
  for (int i = 0; i < 4; ++i) {
    alternates[i] = Modulo4(ProfileGetInt(kSection, "AlterFormat" + std::to_string(i), kDefaultSettings.alterFormat));
  }
  for (CSpinEdit& field : fields) {
    // The buttons keep pointers to the dialog and to an element of `fields`, so the fields must
    // not move while the dialog lives.
    field.down.Prepare(this, &field, -1.0f);
    field.up.Prepare(this, &field, 1.0f);
  }
  // The exchange takes the buttons and the lists over; only then can the buttons show
  // their icons and the lists be filled.
  UpdateData(false);
  if (outputList_.GetSafeHwnd()) {
    outputList_.ResetContent();
    for (const char* text : kOutputFormats) outputList_.AddString(text);
    // The format must be selected before FillAlternates runs, because that reads it back from this
    // list.
    outputList_.SetCurSel(Modulo4(g_settings.saveFormat));
  }
  FillAlternates();
  CResourceFile* resources = Resources();
  for (CSpinEdit& field : fields) {
    field.down.SetIcon(resources ? resources->Icon(kDownIcon) : nullptr);
    field.up.SetIcon(resources ? resources->Icon(kUpIcon) : nullptr);
  }
  EnableSizeFields();
  filling_ = false;
  return true;
}

void COptionsDlg::DoDataExchange(CDataExchange* dx) {
  // Values shown by the dialog are filled without their change notifications.
  const bool wasFilling = filling_;
  // The flag is only ever raised here, never lowered, so an exchange during OnInitDialog leaves it
  // set. The old value returns on both ways out; a flag left on after an exception would silence
  // the change handler for good.
  filling_ = filling_ || !dx->m_bSaveAndValidate;
  try {
    for (CSpinEdit& field : fields) {
      DDX_Text(dx, field.editId, field.value);
      DDX_Control(dx, field.downId, field.down);
      DDX_Control(dx, field.upId, field.up);
    }
    DDX_Check(dx, 1155, saveHtml);
    DDX_Check(dx, 1140, savePanel);
    DDX_Check(dx, 1157, autoBlend);
    DDX_Check(dx, 1158, autoContrast);
    DDX_Control(dx, kOutputList, outputList_);
    DDX_Control(dx, kAlternateList, alternateList_);
  } catch (...) {
    filling_ = wasFilling;
    throw;
  }
  filling_ = wasFilling;
}

void COptionsDlg::ClampFields() {
  if (!UpdateData(true)) return;
  // Only the members are limited, the text is not rewritten. Someone typing 50 into a field with
  // minimum 10 can pass through 5 without the box changing under the cursor.
  for (CSpinEdit& field : fields) field.value = field.Clamp(field.value);
}

void COptionsDlg::FillAlternates() {
  if (!alternateList_.GetSafeHwnd()) return;
  const int format = SelectedFormat();
  // The JPEG alternates exist only beside the viewer's own formats.
  const int offered = format < 2 ? 4 : 2;
  alternateList_.ResetContent();
  for (int i = 0; i < offered; ++i) alternateList_.AddString(kAlternates[i]);
  // A choice the shorter list lacks falls back to the default: alternate 3 is valid for formats 0
  // and 1 but not for 2 and 3.
  if (alternates[format] >= offered) alternates[format] = kDefaultSettings.alterFormat;
  alternateList_.SetCurSel(alternates[format]);
}

void COptionsDlg::EnableSizeFields() {
  // The panel fixes the page size, so the width and height boxes and their four spin buttons are
  // disabled with it.
  const bool editable = savePanel == 0;
  for (int id : {1023, 1024, 1175, 1176, 1177, 1178}) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(editable);
  }
}

void COptionsDlg::OnSwitchClicked() {
  // Taken before UpdateData overwrites savePanel. All four switches arrive here, and only a change
  // of the panel may swap the sizes: 640 x 480 is remembered when it goes on and shown again when
  // it goes off.
  const int panelBefore = savePanel;
  if (!UpdateData(true)) return;
  CSpinEdit& width = fields[kScreenWidth];
  CSpinEdit& height = fields[kScreenHeight];
  if (savePanel != panelBefore) {
    if (savePanel) {
      width.remembered = width.value;
      height.remembered = height.value;
      width.value = width.Clamp(kPanelWidth);
      height.value = height.Clamp(kPanelHeight);
    } else {
      width.value = width.Clamp(width.remembered);
      height.value = height.Clamp(height.remembered);
    }
  }
  UpdateData(false);
  EnableSizeFields();
}

void COptionsDlg::OnPageDefaults() {
  saveHtml = kDefaultSettings.saveHtml;
  savePanel = kDefaultSettings.savePanel;
  CSpinEdit& width = fields[kScreenWidth];
  CSpinEdit& height = fields[kScreenHeight];
  width.remembered = width.value;
  height.remembered = height.value;
  width.value = width.Clamp(static_cast<float>(kDefaultSettings.outputWidth));
  height.value = height.Clamp(static_cast<float>(kDefaultSettings.outputHeight));
  // If the defaults turn the panel on, the default size just set becomes the remembered one, so
  // switching the panel off later shows the defaults and not the size from before.
  if (savePanel) {
    width.remembered = width.value;
    height.remembered = height.value;
    width.value = width.Clamp(kPanelWidth);
    height.value = height.Clamp(kPanelHeight);
  }
  UpdateData(false);
  EnableSizeFields();
}

void COptionsDlg::OnImageDefaults() {
  autoBlend = kDefaultSettings.autoBlend;
  autoContrast = kDefaultSettings.autoContrast;
  fields[kImageResolution].value = fields[kImageResolution].Clamp(static_cast<float>(kDefaultSettings.imageScale));
  fields[kImageQuality].value = fields[kImageQuality].Clamp(static_cast<float>(kDefaultSettings.jpegQuality));
  fields[kMaximumZoom].value = fields[kMaximumZoom].Clamp(static_cast<float>(kDefaultSettings.maximumZoom));
  // Selecting by code sends no CBN_SELCHANGE, so the alternates are refilled explicitly, after
  // both the format and the stored choices are reset.
  outputList_.SetCurSel(kDefaultSettings.saveFormat);
  alternates.fill(Modulo4(kDefaultSettings.alterFormat));
  FillAlternates();
  UpdateData(false);
}

void COptionsDlg::OnOK() {
  // A field that cannot be read keeps the dialog open and the settings unchanged.
  if (!UpdateData(true)) return;
  // The lists are still read below, so their windows have to last until this handler returns.
  EndDialog(IDOK);
  for (int i = 0; i < 4; ++i) ProfileWriteInt(kSection, "AlterFormat" + std::to_string(i), alternates[i]);
  g_settings.saveFormat = SelectedFormat();
  g_settings.alterFormat =
      alternateList_.GetSafeHwnd() ? Modulo4(alternateList_.GetCurSel()) : kDefaultSettings.alterFormat;
  for (CSpinEdit& field : fields) {
    // UpdateData has just loaded the text as typed, so the limits are applied again: a width of
    // 5000 is stored as 1024.
    field.value = field.Clamp(field.value);
    field.remembered = field.Clamp(field.remembered);
  }
  const bool panel = savePanel != 0;
  // With the panel on, the user's own size is stored and not the panel's; SaveObject puts the
  // panel size in by itself.
  g_settings.outputWidth = static_cast<int>(panel ? fields[kScreenWidth].remembered : fields[kScreenWidth].value);
  g_settings.outputHeight = static_cast<int>(panel ? fields[kScreenHeight].remembered : fields[kScreenHeight].value);
  g_settings.imageScale = static_cast<int>(fields[kImageResolution].value);
  g_settings.jpegQuality = static_cast<int>(fields[kImageQuality].value);
  g_settings.maximumZoom = static_cast<int>(fields[kMaximumZoom].value);
  g_settings.saveHtml = saveHtml;
  g_settings.savePanel = savePanel;
  g_settings.autoBlend = autoBlend;
  g_settings.autoContrast = autoContrast;
}

std::intptr_t RunOptionsDialog(CWnd* parent) {
  // Declared before the dialog so that it outlasts it: the plug-in's resources stay selected from
  // the constructor to the end of DoModal.
  ResourceScope scope(PluginResources());
  COptionsDlg dialog(parent);
  return dialog.DoModal();
}
