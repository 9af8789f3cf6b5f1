// The "Options" dialog on the plug-in's own resource file, driven as its user would:
// fields, switches, lists, the repeat buttons and both "Set Default" groups, and what OK
// stores. Needs a display (label gui).
#include <gtest/gtest.h>

#include "authoring/options_dialog.h"
#include "authoring/output_settings.h"
#include "authoring/plugin_resources.h"
#include "common/held_pointer.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "platform/scoped_test_home.h"
#include "ui/combo_box.h"
#include "ui/display.h"
#include "ui/key_mapping.h"
#include "ui/message_loop.h"
#include "ui/resources.h"

namespace {

class OptionsDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    g_settings = kDefaultSettings;
    // The plug-in's resource file lies beside the test program, as beside the program.
    SetProgramPathForTesting("");
  }

  // Opens the dialog modeless, as the user sees it after OnOptions loaded the settings.
  std::unique_ptr<COptionsDlg> Open() {
    ResourceScope scope(PluginResources());
    auto dialog = std::make_unique<COptionsDlg>();
    EXPECT_TRUE(dialog->Create(COptionsDlg::kTemplate));
    return dialog;
  }
  static CComboBox* List(COptionsDlg& dialog, int id) { return dynamic_cast<CComboBox*>(dialog.GetDlgItem(id)); }
  static std::vector<std::string> Items(COptionsDlg& dialog, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < List(dialog, id)->GetCount(); ++i) out.push_back(List(dialog, id)->GetLBText(i));
    return out;
  }
  static void Choose(COptionsDlg& dialog, int id, int index) {
    List(dialog, id)->SetCurSel(index);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
  }
  static void Click(COptionsDlg& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
  }
  static void Toggle(COptionsDlg& dialog, int id) {
    dialog.CheckDlgButton(id, dialog.IsDlgButtonChecked(id) ? 0 : 1);
    Click(dialog, id);
  }
  static void Mouse(COptionsDlg& dialog, int id, std::uint32_t message) { dialog.GetDlgItem(id)->SendMessage(message); }
  static void PumpFor(int ms) {
    const std::uint32_t end = TimeMs() + static_cast<std::uint32_t>(ms);
    while (static_cast<std::int32_t>(end - TimeMs()) > 0) {
      DispatchGuiEvents(5);
      DispatchWindowMessages();
    }
  }

  ScopedTestHome home;
};

TEST_F(OptionsDialogTest, OkStoresTheLimitedValuesAndCancelChangesNothing) {
  g_settings.outputWidth = 500;
  g_settings.outputHeight = 300;
  auto dialog = Open();
  EXPECT_EQ(dialog->GetDlgItemText(1023), "500");
  EXPECT_EQ(dialog->GetDlgItemText(1025), "100");
  EXPECT_EQ(Items(*dialog, 1194),
            (std::vector<std::string>{"  VXQ   JAVA", "  MOV  QTVR", "  JPEG JScript", "  AVI    Format"}));

  // Typed values out of range are limited silently; the text stays as typed.
  dialog->SetDlgItemText(1025, "5000");
  dialog->SetDlgItemText(1027, "3");
  EXPECT_EQ(dialog->GetDlgItemText(1025), "5000");
  // The panel forces the screen size and disables it; OK keeps the size set before.
  Toggle(*dialog, 1140);
  EXPECT_EQ(dialog->GetDlgItemText(1023), "380");
  EXPECT_EQ(dialog->GetDlgItemText(1024), "210");
  EXPECT_FALSE(dialog->GetDlgItem(1023)->IsWindowEnabled());
  EXPECT_FALSE(dialog->GetDlgItem(1178)->IsWindowEnabled());
  EXPECT_TRUE(dialog->GetDlgItem(1025)->IsWindowEnabled());
  Toggle(*dialog, 1157);

  const OutputSettings before = g_settings;
  dialog->OnCancel();
  EXPECT_EQ(g_settings.maximumZoom, before.maximumZoom);
  EXPECT_EQ(g_settings.savePanel, before.savePanel);
  EXPECT_EQ(ProfileGetString("Settings", "AlterFormat0", "none"), "none");

  dialog->OnOK();
  EXPECT_EQ(g_settings.maximumZoom, 1000);
  EXPECT_EQ(g_settings.jpegQuality, 10);
  EXPECT_EQ(g_settings.savePanel, 1);
  EXPECT_EQ(g_settings.outputWidth, 500);
  EXPECT_EQ(g_settings.outputHeight, 300);
  EXPECT_EQ(g_settings.autoBlend, 0);
  EXPECT_EQ(g_settings.autoContrast, 1);

  // Opened again with the panel on: the size shown is the panel's; switching the panel
  // off gives the user's own size back.
  auto again = Open();
  EXPECT_EQ(again->GetDlgItemText(1023), "380");
  Toggle(*again, 1140);
  EXPECT_EQ(again->GetDlgItemText(1023), "500");
  EXPECT_EQ(again->GetDlgItemText(1024), "300");
  EXPECT_TRUE(again->GetDlgItem(1023)->IsWindowEnabled());
}

TEST_F(OptionsDialogTest, EachOutputFormatKeepsItsOwnAlternate) {
  ProfileWriteInt("Settings", "AlterFormat2", 2);  // a JPEG alternate the JPEG strip cannot have
  ProfileWriteInt("Settings", "AlterFormat1", 7);  // taken modulo 4
  auto dialog = Open();
  EXPECT_EQ(Items(*dialog, 1195).size(), 4u);
  EXPECT_EQ(List(*dialog, 1195)->GetCurSel(), 1);

  Choose(*dialog, 1194, 2);
  EXPECT_EQ(Items(*dialog, 1195), (std::vector<std::string>{"     <none>", "  Warning Text"}));
  EXPECT_EQ(List(*dialog, 1195)->GetCurSel(), 1);
  Choose(*dialog, 1195, 0);
  Choose(*dialog, 1194, 1);
  EXPECT_EQ(List(*dialog, 1195)->GetCurSel(), 3);
  Choose(*dialog, 1195, 2);
  Choose(*dialog, 1194, 2);
  EXPECT_EQ(List(*dialog, 1195)->GetCurSel(), 0);
  dialog->OnOK();
  EXPECT_EQ(g_settings.saveFormat, 2);
  EXPECT_EQ(g_settings.alterFormat, 0);
  const int stored[] = {1, 2, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ProfileGetInt("Settings", "AlterFormat" + std::to_string(i), -1), stored[i]) << i;
  }

  // The image group's "Set Default" gives every format the default alternate.
  auto again = Open();
  EXPECT_EQ(List(*again, 1194)->GetCurSel(), 2);
  EXPECT_EQ(List(*again, 1195)->GetCurSel(), 0);
  again->SetDlgItemText(1026, "40");
  Toggle(*again, 1158);
  Click(*again, 1187);
  EXPECT_EQ(List(*again, 1194)->GetCurSel(), 0);
  EXPECT_EQ(List(*again, 1195)->GetCurSel(), 1);
  EXPECT_EQ(again->GetDlgItemText(1026), "75");
  EXPECT_EQ(again->IsDlgButtonChecked(1158), 1u);
  again->OnOK();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ProfileGetInt("Settings", "AlterFormat" + std::to_string(i), -1), 1) << i;
  EXPECT_EQ(g_settings.imageScale, 75);
}

TEST_F(OptionsDialogTest, PageDefaultsRestoreThePageGroupOnly) {
  g_settings.saveHtml = 0;
  g_settings.savePanel = 1;
  g_settings.outputWidth = 640;
  g_settings.imageScale = 50;
  auto dialog = Open();
  Click(*dialog, 1188);
  EXPECT_EQ(dialog->IsDlgButtonChecked(1155), 1u);
  EXPECT_EQ(dialog->IsDlgButtonChecked(1140), 0u);
  EXPECT_EQ(dialog->GetDlgItemText(1023), "380");
  EXPECT_TRUE(dialog->GetDlgItem(1023)->IsWindowEnabled());
  EXPECT_EQ(dialog->GetDlgItemText(1026), "50");
  dialog->OnOK();
  EXPECT_EQ(g_settings.outputWidth, 380);
  EXPECT_EQ(g_settings.savePanel, 0);
  EXPECT_EQ(g_settings.imageScale, 50);
}

TEST_F(OptionsDialogTest, RepeatButtonsStepOncePerClickAndRepeatWhileHeld) {
  g_settings.outputWidth = 1020;
  g_settings.jpegQuality = 50;
  auto dialog = Open();
  // The dialog's "<" and ">" buttons are the fields' own, showing the plug-in's icons.
  CSpinEdit& width = dialog->fields[COptionsDlg::kScreenWidth];
  ASSERT_EQ(dialog->GetDlgItem(1175), &width.down);
  ASSERT_EQ(dialog->GetDlgItem(1176), &width.up);
  ASSERT_NE(PluginResources()->Icon(179), nullptr);
  EXPECT_EQ(width.down.GetIcon(), PluginResources()->Icon(179));
  EXPECT_EQ(width.up.GetIcon(), PluginResources()->Icon(180));
  EXPECT_EQ(dialog->fields[COptionsDlg::kMaximumZoom].up.GetIcon(), PluginResources()->Icon(180));
  // A click steps once, on release.
  Mouse(*dialog, 1181, WM_LBUTTONDOWN);
  EXPECT_EQ(dialog->GetDlgItemText(1027), "50");
  Mouse(*dialog, 1181, WM_LBUTTONUP);
  EXPECT_EQ(dialog->GetDlgItemText(1027), "49");
  // Held for a second, the width runs into its maximum and stays there.
  Mouse(*dialog, 1176, WM_LBUTTONDOWN);
  PumpFor(1000);
  Mouse(*dialog, 1176, WM_LBUTTONUP);
  EXPECT_EQ(dialog->GetDlgItemText(1023), "1024");
  // Held down from 100: after the delay a step every 40 ms, well beyond one step.
  dialog->SetDlgItemText(1025, "100");
  Mouse(*dialog, 1184, WM_LBUTTONDOWN);
  PumpFor(600);
  Mouse(*dialog, 1184, WM_LBUTTONUP);
  const int zoom = std::stoi(dialog->GetDlgItemText(1025));
  EXPECT_GT(zoom, 103);
  EXPECT_LE(zoom, 112);
  // The timer stopped with the release.
  PumpFor(200);
  EXPECT_EQ(std::stoi(dialog->GetDlgItemText(1025)), zoom);
  // A tick already queued when the button is released steps no more.
  Mouse(*dialog, 1182, WM_LBUTTONDOWN);
  SleepMs(250);
  MSG tick{};
  ASSERT_TRUE(PeekUiMessage(tick, PM_NOREMOVE));
  ASSERT_EQ(tick.message, WM_TIMER);
  Mouse(*dialog, 1182, WM_LBUTTONUP);
  PumpFor(200);
  EXPECT_EQ(dialog->GetDlgItemText(1027), "50");
  dialog->OnOK();
  EXPECT_EQ(g_settings.outputWidth, 1024);
  EXPECT_EQ(g_settings.jpegQuality, 50);
}

TEST_F(OptionsDialogTest, AFieldThatIsNoNumberStopsTheRepeatAfterOneBox) {
  auto dialog = Open();
  dialog->SetDlgItemText(1026, "abc");
  std::vector<std::string> boxes;
  const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    boxes.push_back(box.text);
    PumpFor(200);  // the box stays up a while, as a user's would
    return IDOK;
  });
  Mouse(*dialog, 1180, WM_LBUTTONDOWN);
  PumpFor(600);
  Mouse(*dialog, 1180, WM_LBUTTONUP);
  PumpFor(200);
  SetMessageBoxHandler(previous);
  EXPECT_EQ(boxes, std::vector<std::string>{"Please enter a number."});
  EXPECT_EQ(dialog->GetDlgItemText(1026), "abc");
}

// The pointer held on ">" of the screen width while the dialog runs modally, as under
// "Output Options": the steps come from the button's timer inside the modal loop.
TEST_F(OptionsDialogTest, HoldingTheIconButtonOfTheModalDialogRunsTheWidthToItsMaximum) {
  ASSERT_TRUE(EnsureGui("options dialog test"));
  g_settings.outputWidth = 1020;
  ResourceScope scope(PluginResources());
  COptionsDlg dialog;
  const HeldPointer held([&] { return dialog.fields[COptionsDlg::kScreenWidth].up.GetWindowRect(); }, 1000,
                         [&] { dialog.OnOK(); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(g_settings.outputWidth, 1024);
}

}  // namespace
