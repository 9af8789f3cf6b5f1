// The render options sheet run by the render object over a configured graphics world (two
// drivers; Ramp, RGB and HAL devices; 8-, 16- and 32-bit modes), worked by clicks through
// XTest and by the UI layer: the lists it builds, what OK stores and applies (read back
// from the device), the page rules, the colour swatches on the screen, the remembered
// page, and Cancel. Needs a display (label gui).
#include <wx/app.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Render/Direct3D/color_static.h"
#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/device_selection.h"
#include "Render/Direct3D/render_options_sheet.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/texture_format_state.h"
#include "Render/Direct3D/texture_formats.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "platform/message_box.h"
#include "platform/program_paths.h"
#include "ui/combo_box.h"
#include "ui/common_dialogs.h"
#include "ui/controls_fixture.h"
#include "ui/property_sheet.h"
#include "common/user_script.h"
#include "render/device_config.h"

namespace {

// The second driver starts as a copy of the primary one, so it needs an identifier of its own to
// be told apart.
constexpr GUID kSecondDriver = {0x51221A30, 0x1234, 0x11D1, {0x80, 0x00, 0x00, 0xC0, 0x4F, 0x00, 0x00, 0x01}};

using render_test::Device;

// The primary driver has its modes out of order (the Devices page sorts them) and offers a
// palettized texture format; the second driver is a plain secondary card.
gfx::World TwoDriverWorld() {
  gfx::DriverConfig primary;
  primary.description = primary.name = "Primary Display Driver";
  for (const gfx::DisplayModeConfig& mode :
       {gfx::DisplayModeConfig{1024, 768, 32}, gfx::DisplayModeConfig{800, 600, 16}, gfx::DisplayModeConfig{640, 480, 8},
        gfx::DisplayModeConfig{640, 480, 32}, gfx::DisplayModeConfig{640, 480, 16}, gfx::DisplayModeConfig{800, 600, 8}})
    primary.modes.push_back(mode);
  primary.desktop = gfx::DisplayModeConfig{1024, 768, 32};
  // The depths each device can draw decide what the Devices page lists: Ramp 8 bits, RGB 8, 16 and
  // 32, HAL 16 and 32. On the 32-bit desktop this leaves Ramp out of the windowed list.
  primary.devices = {Device(render_test::kRampGuid, "Ramp Emulation", false, DDBD_8),
                     Device(IID_IDirect3DRGBDevice, "RGB Emulation", false, DDBD_8 | DDBD_16 | DDBD_32),
                     Device(IID_IDirect3DHALDevice, "Direct3D HAL", true, DDBD_16 | DDBD_32)};
  primary.paletteTextures = true;
  gfx::DriverConfig second = primary;
  second.primary = false;
  second.guid = kSecondDriver;
  second.description = second.name = "Second Card";
  // Drops the last device, the HAL one, so the secondary card has the two software devices. This
  // relies on HAL standing last in the list above.
  second.devices.pop_back();
  gfx::World world;
  world.drivers = {primary, second};
  return world;
}

// Runs the real sheet and plays the user at the same time. The sheet call blocks until the sheet
// closes, so a test prepares its clicks and readings as steps, Run plays them meanwhile, and the
// expectations follow once Run has returned. The dialog hook supplies sheet_, through which the
// steps find pages and controls.
class RenderOptionsTest : public gui_test::ControlsTest {
 protected:
  void SetUp() override {
    // The plug-in reads its pages beside the program.
    SetProgramPathForTesting(std::string(VXQ_PROGRAM_FOLDER) + "/VXQTest");
    ControlsTest::SetUp();
    // Without a display there is nothing to set up. TearDown still runs after a skip, which is why
    // it tests view_ before destroying it.
    if (IsSkipped() || HasFatalFailure()) return;
    // The world must be in place before Create, which picks drivers and modes from it. The three
    // settings records and the remembered page are global, so they are reset here, or one test
    // would start with what another stored.
    gfx::SetWorld(TwoDriverWorld());
    g_renderSettings.SetDefaults();
    g_textureSettings.SetDefaults();
    g_environmentSettings.SetDefaults();
    CRenderOptionsSheet::rememberedPage = 0;
    // Ties the render object to the sheet that CallProperties and CallSetup are to show; TearDown
    // takes it away again.
    SetRenderOptionsRunner(&RunRenderOptionsSheet);
    // Message boxes are recorded and answered with their default button. A real one would wait for
    // a click that no script makes.
    savedBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return DefaultMessageBoxAnswer(box.flags);
    });
    // The hook is called for dialogs of other kinds as well, so the cast keeps sheet_ to property
    // sheets.
    hook_ = AddInitDialogHook([this](CWnd* dialog) {
      if (auto* sheet = dynamic_cast<CPropertySheet*>(dialog)) sheet_ = sheet;
    });
    view_ = gfx::CreateOffscreenWindow(RECT{0, 0, 320, 240});
    ASSERT_EQ(render.Create(frame_->GetSafeHwnd(), view_, 0, 0, 0, 0), 0) << render.GetLastErrorText();
  }
  void TearDown() override {
    // The engine goes before the window it draws into. The hook and the box handler hold a pointer
    // to this fixture and must be gone before it is, and the colour answerer may hold references
    // to a test's local variables.
    render.Destroy();
    if (view_) gfx::DestroyOffscreenWindow(view_);
    RemoveInitDialogHook(hook_);
    SetMessageBoxHandler(savedBoxes_);
    SetCommonDialogAnswerer({});
    SetRenderOptionsRunner(nullptr);
    gfx::SetWorld(gfx::DefaultWorld());
    ControlsTest::TearDown();
    SetProgramPathForTesting("");
  }

  using Steps = std::vector<std::function<bool()>>;
  // Runs the sheet (CallProperties, or CallSetup with `setup`) while the user plays
  // `steps` once it is shown; the result code.
  long Run(Steps steps, bool setup = false) {
    // The pointer of an earlier sheet is stale, and tests call Run more than once. Clearing it
    // makes the first step wait for the new sheet.
    sheet_ = nullptr;
    // A step that returns false is tried again later, so this one holds back the rest until the
    // sheet is on the screen.
    steps.insert(steps.begin(), [this] { return sheet_ && sheet_->IsWindowVisible(); });
    // The script has to exist before the blocking call starts. Steps may refer to local variables
    // of the test, since those live until Run returns.
    UserScript user(std::move(steps));
    return setup ? render.CallSetup() : render.CallProperties();
  }
  // A step that does `action`.
  static std::function<bool()> Do(std::function<void()> action) {
    // Returns true the first time, so the action is done once and not repeated. The function is
    // captured by value because the step outlives this call.
    return [action] {
      action();
      return true;
    };
  }
  // Steps of a click in the middle of a control (found when the step runs), through XTest:
  // the pointer goes there, then the button is pressed and released.
  static Steps Click(std::function<CWnd*()> control) {
    // Moving and pressing are two steps, which lets the toolkit handle the pointer's arrival first
    // and lets a test put something between them. The control is looked up when the step runs, as
    // it does not exist yet when the steps are written down.
    return Steps{[control] {
                   CWnd* window = control();
                   if (!window) return false;
                   // A client rectangle starts at 0, 0, so half of right and bottom is the middle.
                   // The pointer needs screen coordinates.
                   const RECT r = window->GetClientRect();
                   const POINT at = window->ClientToScreen(POINT{r.right / 2, r.bottom / 2});
                   wxUIActionSimulator().MouseMove(at.x, at.y);
                   return true;
                 },
                 [] {
                   wxUIActionSimulator().MouseClick();
                   return true;
                 }};
  }
  Steps ClickOK() {
    // Captures the fixture and not sheet_ itself, which is still null while the steps are being
    // put together.
    return Click([this] { return sheet_->GetDlgItem(IDOK); });
  }
  Steps ClickCancel() {
    return Click([this] { return sheet_->GetDlgItem(IDCANCEL); });
  }
  Steps ClickOn(int page, int id) {
    // Does not switch pages. The control has to be on the page in front, so steps with ClickOn
    // need a Page call before them, or the click lands on whatever is shown there.
    return Click([this, page, id] { return sheet_->GetPage(page)->GetDlgItem(id); });
  }
  // Joins runs of steps.
  static Steps Then(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
  // Waits `ms` milliseconds from the first try.
  static std::function<bool()> Wait(std::uint32_t ms) {
    // Held by a shared pointer so that copies of the step, such as those Then makes, have one
    // start time between them.
    auto start = std::make_shared<std::uint32_t>(0);
    return [start, ms] {
      if (*start == 0) *start = TimeMs() | 1u;
      return TimeMs() - *start >= ms;
    };
  }

  CPropertyPage& Page(int index) {
    // Brings the page to the front as well as returning it. Steps that are to leave the active
    // page alone use GetPage.
    sheet_->SetActivePage(index);
    return *sheet_->GetPage(index);
  }
  // The id must be that of a combo box on this page: the result of the cast is dereferenced
  // without a check.
  static CComboBox& List(CPropertyPage& page, int id) { return *dynamic_cast<CComboBox*>(page.GetDlgItem(id)); }
  static std::vector<std::string> Items(CPropertyPage& page, int id) {
    std::vector<std::string> items;
    CComboBox& list = List(page, id);
    for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetLBText(i));
    return items;
  }
  // Chooses an item as the user does: the selection, then the list's notification.
  void Choose(CPropertyPage& page, int id, const std::string& text) {
    // A text that is not in the list leaves the selection as it was, and the notification is sent
    // all the same.
    CComboBox& list = List(page, id);
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetLBText(i) == text) list.SetCurSel(i);
    // Setting the selection from code raises no CBN_SELCHANGE, so the page would not refill or
    // disable its other controls. The message is sent by hand for that reason.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
  }
  DWORD RenderState(D3DRENDERSTATETYPE state) {
    // A start value that none of the tests expects, so a read that fails cannot pass for a state.
    DWORD value = 0xDEADBEEF;
    render.Device()->GetRenderState(state, &value);
    return value;
  }
  DWORD LightState(D3DLIGHTSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    render.Device()->GetLightState(state, &value);
    return value;
  }

  // A reference to the plug-in's one render object. It is shared by the tests, so SetUp creates
  // the engine on it and TearDown destroys it.
  ID3DRender& render = PluginRender();
  // Valid while a sheet is open, that is, inside the steps. After Run it points to a closed sheet,
  // which is why tests copy what they need into local variables.
  CPropertySheet* sheet_ = nullptr;
  std::vector<std::string> boxes;

 private:
  HWND view_ = nullptr;
  int hook_ = 0;
  MessageBoxHandler savedBoxes_;
};

TEST_F(RenderOptionsTest, DevicesPageListsCompatibleDevicesAndSortedModesAndCancelChangesNothing) {
  const RenderChoice windowed = render.WindowedChoice();
  const RenderChoice full = render.FullscreenChoice();
  const CRenderSettings renderBefore = g_renderSettings;
  // A stale error code; Cancel must end with 0 in the record as well as in the result.
  g_renderLastError.code = 5;
  std::vector<std::string> tabs;
  bool applyShown = true;
  std::vector<std::string> windowedItems, fullItems, modes, rampModes;
  std::string windowedChosen, fullChosen, modeChosen;
  // Neither state of a check box, so that 0 further down can only come from the page.
  int zBufferBox = -1;
  RECT ok{}, cancel{}, sheetRect{};
  const long result = Run(Then({
      {Do([&] {
        // Everything is copied out here and compared after Run, because the controls are gone by
        // then.
        for (int i = 0; i < sheet_->GetTabCount(); ++i) tabs.push_back(sheet_->GetTabText(i));
        applyShown = sheet_->GetDlgItem(ID_APPLY_NOW)->IsWindowVisible();
        ok = sheet_->GetDlgItem(IDOK)->GetWindowRect();
        cancel = sheet_->GetDlgItem(IDCANCEL)->GetWindowRect();
        sheetRect = sheet_->GetWindowRect();
        CPropertyPage& devices = Page(0);
        windowedItems = Items(devices, 1005);
        fullItems = Items(devices, 1004);
        modes = Items(devices, 1001);
        windowedChosen = List(devices, 1005).GetLBText(List(devices, 1005).GetCurSel());
        fullChosen = List(devices, 1004).GetLBText(List(devices, 1004).GetCurSel());
        modeChosen = List(devices, 1001).GetLBText(List(devices, 1001).GetCurSel());
        // A choice in the full-screen device list refills the mode list. Ramp draws 8 bits only,
        // so the two 8-bit modes appear, which HAL had kept out.
        Choose(devices, 1004, "Ramp Emulation");
        rampModes = Items(devices, 1001);
        Page(1);  // edits on another page go with Cancel
      })},
      ClickOn(1, 1017),
      {[&] { return (zBufferBox = static_cast<int>(sheet_->GetPage(1)->IsDlgButtonChecked(1017))) == 0; }},
      ClickCancel(),
  }));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_renderLastError.code, 0);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Devices", "Render", "Texture", "Environment"}));
  EXPECT_FALSE(applyShown);
  EXPECT_LT(ok.right, cancel.left);
  EXPECT_GT(cancel.right, sheetRect.right - 12) << "Cancel took the place of the hidden Apply";
  EXPECT_EQ(windowedItems, (std::vector<std::string>{"RGB Emulation", "Direct3D HAL"})) << "Ramp cannot draw 32 bits";
  EXPECT_EQ(windowedChosen, "Direct3D HAL");
  EXPECT_EQ(fullItems, (std::vector<std::string>{"Ramp Emulation", "RGB Emulation", "Direct3D HAL"}));
  EXPECT_EQ(fullChosen, "Direct3D HAL");
  // Sorted by depth first and then by size, although the world lists them mixed. The 8-bit modes
  // are missing since the chosen HAL device cannot draw them.
  EXPECT_EQ(modes, (std::vector<std::string>{"640 x 480 x 16", "800 x 600 x 16", "640 x 480 x 32", "1024 x 768 x 32"}));
  EXPECT_EQ(modeChosen, "800 x 600 x 16");
  EXPECT_EQ(rampModes, (std::vector<std::string>{"640 x 480 x 8", "800 x 600 x 8"}));
  // Compares pointers to the entries of the device list. Equal ones mean that the Ramp choice made
  // in the sheet was dropped with it.
  EXPECT_EQ(render.WindowedChoice().device, windowed.device);
  EXPECT_EQ(render.FullscreenChoice().device, full.device);
  EXPECT_EQ(render.FullscreenChoice().mode, full.mode);
  EXPECT_EQ(zBufferBox, 0) << "the click cleared the box";
  EXPECT_EQ(g_renderSettings.zBuffer, renderBefore.zBuffer);
}

TEST_F(RenderOptionsTest, OkUnchangedAppliesTheRecordsToTheDevice) {
  g_environmentSettings.fogEnable = 1;
  g_environmentSettings.fogColor = 0x000000FF;  // red
  g_environmentSettings.ambientColor = 0x00332211;
  g_renderSettings.fillMode = 2;
  // Kept for comparison: the same pointer after OK shows that the device was not built again.
  IDirect3DDevice3* device = render.Device();
  // The device is given states that contradict the records. Without this the checks below could
  // pass on values the device already had.
  device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
  device->SetRenderState(D3DRENDERSTATE_FILLMODE, 3);
  device->SetLightState(D3DLIGHTSTATE_AMBIENT, 0);
  const long result = Run(ClickOK());
  EXPECT_EQ(result, 0) << render.GetLastErrorText();
  EXPECT_EQ(render.Device(), device) << "no re-initialisation";
  EXPECT_EQ(RenderState(D3DRENDERSTATE_FOGENABLE), 1u);
  EXPECT_EQ(RenderState(D3DRENDERSTATE_FOGCOLOR), 0x00FF0000u) << "colours go to the device as 0x00RRGGBB";
  EXPECT_EQ(LightState(D3DLIGHTSTATE_AMBIENT), 0x00112233u);
  EXPECT_EQ(RenderState(D3DRENDERSTATE_FILLMODE), 2u);
  // 3 is D3DFOG_LINEAR. The test leaves the fog mode at its default, so this also covers a setting
  // it did not touch.
  EXPECT_EQ(LightState(D3DLIGHTSTATE_FOGMODE), 3u);
  // The turn from 0x000000FF to 0x00FF0000 is made on the way to the device; the record keeps its
  // own byte order.
  EXPECT_EQ(g_environmentSettings.fogColor, 0x000000FFu);
}

// The fill-mode radios store D3DFILLMODE; the device gets it on OK.
TEST_F(RenderOptionsTest, FillModeRadiosStoreTheirModes) {
  struct Case {
    int radio;
    std::uint32_t mode;
  };
  // The control numbers run against the modes: 1008 is point (1), 1007 wireframe (2) and 1006
  // solid (3).
  for (const Case& c : {Case{1008, 1}, Case{1007, 2}, Case{1006, 3}}) {
    // Starts from a different mode than the one to be chosen, so the click has something to
    // change: 1 before solid, 3 before the other two.
    g_renderSettings.fillMode = c.mode == 3 ? 1 : 3;
    EXPECT_EQ(Run(Then({{Do([&] { Page(1); })}, ClickOn(1, c.radio), ClickOK()})), 0) << c.radio;
    EXPECT_EQ(g_renderSettings.fillMode, c.mode) << c.radio;
    EXPECT_EQ(RenderState(D3DRENDERSTATE_FILLMODE), c.mode) << c.radio;
  }
}

// What a choice on the Devices page does to a windowed engine.
TEST_F(RenderOptionsTest, WindowedDeviceChangeReinitialisesAndFullScreenChangesAreStored) {
  struct Case {
    int list;
    const char* item;
    bool reinitialised;
  };
  // The cases share one engine and their stored choices add up, which the checks after the loop
  // count on. RGB can draw 32 bits, so choosing it last does not disturb the stored 1024 x 768 x
  // 32.
  for (const Case& c : {Case{1005, "RGB Emulation", true}, Case{1001, "1024 x 768 x 32", false},
                        Case{1004, "RGB Emulation", false}}) {
    SCOPED_TRACE(c.item);
    const RenderChoice before = render.CurrentChoice();
    // For the full-screen cases the device must stay this very object. In the windowed case it is
    // replaced, and the pointer is not used again.
    IDirect3DDevice3* device = render.Device();
    const long result = Run(Then({{Do([&] { Choose(Page(0), c.list, c.item); })}, ClickOK()}));
    EXPECT_EQ(result, 0) << render.GetLastErrorText();
    if (c.reinitialised) {
      EXPECT_EQ(render.CurrentChoice().device->name, c.item);
      EXPECT_EQ(render.WindowedChoice().device->name, c.item);
      EXPECT_EQ(g_textureSettings.reduceFilter, 2u) << "a software device reduces linearly";
      // Returns to HAL so that the next two cases start from the same device. The call goes to the
      // engine directly and not through the sheet.
      ASSERT_EQ(render.ChangeDevice(&IID_IDirect3DHALDevice, nullptr, 0).code, 0);  // back for the next case
    } else {
      EXPECT_EQ(render.Device(), device) << "only stored";
      EXPECT_EQ(render.CurrentChoice().device, before.device);
      EXPECT_EQ(render.CurrentChoice().mode, before.mode);
    }
  }
  std::uint32_t w = 0, h = 0, bits = 0;
  ASSERT_EQ(render.GetFullModeInfo(w, h, bits), 0);
  EXPECT_EQ((std::vector<std::uint32_t>{w, h, bits}), (std::vector<std::uint32_t>{1024, 768, 32}))
      << "the next full-screen switch uses the stored mode";
  EXPECT_EQ(render.FullscreenChoice().device->name, "RGB Emulation");
}

TEST_F(RenderOptionsTest, TexturePageFollowsMipMappingAndPalettizedFormats) {
  g_textureSettings.reduceFilter = 2;  // Linear
  g_textureSettings.mipMapping = 0;
  // The place of the palettized format depends on the formats offered, so it is searched for. The
  // assertion below keeps -1 from being used as an index.
  int palettized = -1;
  for (int i = 0; i < g_textureFormatCount; ++i)
    if (g_textureFormats[i].palettized) palettized = i;
  ASSERT_GE(palettized, 0);
  std::vector<std::string> formats;
  std::string reduceOn, reduceOff;
  bool mipEnabledAfterPalette = true;
  unsigned mipAfterPalette = 1;
  // Reads the reduction filter without activating the page, so it has no effect on what it
  // observes.
  const auto reduce = [this] { return List(*sheet_->GetPage(2), 1037).GetLBText(List(*sheet_->GetPage(2), 1037).GetCurSel()); };
  const long result = Run(Then({
      {Do([&] { formats = Items(Page(2), 1032); })},
      ClickOn(2, 1021),  // on while Linear
      {[&] { return sheet_->GetPage(2)->IsDlgButtonChecked(1021) == 1; },
       Do([&] {
         // Runs once the box is seen ticked, so the page has handled the click. Linear has become
         // Linear-Mip-Linear by then; the choice of Mip-Linear sets up the way back, where
         // unticking must give Linear.
         reduceOn = reduce();
         Choose(*sheet_->GetPage(2), 1037, "Mip-Linear");
       })},
      ClickOn(2, 1021),  // off while Mip-Linear
      {[&] { return sheet_->GetPage(2)->IsDlgButtonChecked(1021) == 0; },
       Do([&] { reduceOff = reduce(); })},
      ClickOn(2, 1021),  // on again
      {[&] { return sheet_->GetPage(2)->IsDlgButtonChecked(1021) == 1; },
       Do([&] {
         CPropertyPage& texture = *sheet_->GetPage(2);
         // A palettized format rules out mip-mapping: the page must both clear the box, which was
         // ticked just before, and disable it.
         Choose(texture, 1032, "8-bit Palettized");
         mipEnabledAfterPalette = texture.GetDlgItem(1021)->IsWindowEnabled();
         mipAfterPalette = texture.IsDlgButtonChecked(1021);
       })},
      ClickOK(),
  }));
  EXPECT_EQ(result, 0) << render.GetLastErrorText();
  ASSERT_EQ(formats.size(), static_cast<std::size_t>(g_textureFormatCount));
  EXPECT_EQ(formats[0], "R:5  G:6  B:5  A:0");
  EXPECT_EQ(formats[palettized], "8-bit Palettized");
  EXPECT_EQ(reduceOn, "Linear-Mip-Linear");
  EXPECT_EQ(reduceOff, "Linear");
  EXPECT_FALSE(mipEnabledAfterPalette);
  EXPECT_EQ(mipAfterPalette, 0u);
  EXPECT_EQ(g_textureSettings.mipMapping, 0u);
  // Three stages of one choice: the index is stored in the record, becomes the current format, and
  // the changed mark is back at 0 once the textures have been reloaded.
  EXPECT_EQ(g_textureSettings.pixelFormatIndex, palettized);
  EXPECT_EQ(g_currentTextureFormat, palettized) << "OK applied the texture record";
  EXPECT_EQ(g_textureSettings.changed, 0u) << "the settings step reloaded the textures";
}

TEST_F(RenderOptionsTest, EnvironmentRefusesDensityAboveOneAndKeepsExponentialFog) {
  // 1 is exponential fog. Its radio button is shown checked but disabled, and OK must store the
  // same mode again and not replace it by one that can be chosen.
  g_environmentSettings.fogMode = 1;
  bool exponShown = false, exponEnabled = true, stillOpen = false;
  const long result = Run(Then({
      {Do([&] {
        CPropertyPage& environment = Page(3);
        // Control numbers are unique within a page only: 1032 is a radio button here and the
        // format list on the Texture page.
        exponShown = environment.IsDlgButtonChecked(1032) != 0;
        exponEnabled = environment.GetDlgItem(1032)->IsWindowEnabled();
        // Above the upper limit of 1, so the next OK has to be refused.
        environment.SetDlgItemText(1034, "1.5");
      })},
      ClickOK(),
      {[&] { return !boxes.empty(); }, Wait(100),
       Do([&] {
         // After the refusal the sheet must still be there with the same page in front, so the
         // user can correct the number. 0.25 is within range and lets the second OK close it.
         stillOpen = sheet_->IsWindowVisible() && sheet_->GetActiveIndex() == 3;
         sheet_->GetPage(3)->SetDlgItemText(1034, "0.25");
       })},
      ClickOK(),
  }));
  EXPECT_EQ(result, 0) << render.GetLastErrorText();
  // Exactly one message: the first OK was refused and the second was not.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter a number between 0 and 1."}));
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(exponShown);
  EXPECT_FALSE(exponEnabled);
  EXPECT_EQ(g_environmentSettings.fogMode, 1u);
  EXPECT_FLOAT_EQ(g_environmentSettings.fogDensity, 0.25f);
}

TEST_F(RenderOptionsTest, SwatchTakesTheColourDialogsAnswerAndRepaints) {
  g_environmentSettings.ambientColor = 0x00000080;
  g_environmentSettings.ambientEnable = 1;
  std::vector<CommonDialogRequest> asked;
  // Answers in place of the colour dialog and keeps the request, so the test can check both what
  // the page asked for and what it did with the reply.
  SetCommonDialogAnswerer([&](const CommonDialogRequest& request) {
    asked.push_back(request);
    CommonDialogAnswer answer;
    answer.result = IDOK;
    answer.color = 0x0000FF00;  // green
    return answer;
  });
  std::string before, after;
  // Screens are read once after a pause: reading them on every try of a step would keep
  // the toolkit from drawing.
  const auto swatch = [this] { return sheet_->GetPage(3)->GetDlgItem(1035); };
  // The click is taken apart so that the old colour can be read between the two halves, with the
  // pointer already on the swatch and the button not yet pressed.
  const Steps clickSwatch = Click(swatch);  // the pointer goes there, then the button
  const long result = Run(Then({
      {Do([&] { Page(3); })},
      {clickSwatch[0], Wait(500), Do([&] { before = ScreenColourAt(*swatch(), POINT{10, 8}); }), clickSwatch[1]},
      {[&] { return !asked.empty(); }, Wait(500), Do([&] { after = ScreenColourAt(*swatch(), POINT{10, 8}); })},
      ClickOK(),
  }));
  EXPECT_EQ(result, 0) << render.GetLastErrorText();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, CommonDialogKind::Color);
  EXPECT_EQ(asked[0].color, 0x00000080u);
  EXPECT_NE(asked[0].flags & CC_FULLOPEN, 0u);
  // The record's 0x00000080 has its red in the low byte, so on the screen it is #800000.
  EXPECT_EQ(before, "#800000");
  EXPECT_EQ(after, "#00FF00");
  EXPECT_EQ(g_environmentSettings.ambientColor, 0x0000FF00u);
  // Green is the middle byte, so this value looks the same in the record's byte order and in the
  // device's.
  EXPECT_EQ(LightState(D3DLIGHTSTATE_AMBIENT), 0x0000FF00u);
}

// OK on the Texture page opens the next four-page sheet there; the Devices page alone
// (an index past its one page) opens on its only page.
TEST_F(RenderOptionsTest, RememberedPageAndTheDevicesPageAlone) {
  // Leaves the sheet by OK with page 2 in front, which stores that page. The next run only looks
  // at where the sheet opens and cancels.
  EXPECT_EQ(Run(Then({{Do([&] { Page(2); })}, ClickOK()})), 0);
  int opened = -1;
  EXPECT_EQ(Run(Then({{Do([&] { opened = sheet_->GetActiveIndex(); })}, ClickCancel()})), 0);
  EXPECT_EQ(opened, 2);

  std::vector<std::string> tabs;
  bool applyShown = true;
  EXPECT_EQ(Run(Then({{Do([&] {
                       // This run goes through CallSetup, which shows one page. The remembered
                       // index 2 does not exist there, and the sheet must fall back to 0.
                       for (int i = 0; i < sheet_->GetTabCount(); ++i) tabs.push_back(sheet_->GetTabText(i));
                       opened = sheet_->GetActiveIndex();
                       applyShown = sheet_->GetDlgItem(ID_APPLY_NOW)->IsWindowVisible();
                     })},
                     ClickOK()}),
                true),
            0)
      << render.GetLastErrorText();
  EXPECT_EQ(tabs, std::vector<std::string>{"Devices"});
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(applyShown);
}

// After a failed creation the host runs the Devices page to pick another device: OK stores
// the choice and applies nothing, without an error.
TEST_F(RenderOptionsTest, OkWithoutADeviceStoresTheChoiceOnly) {
  // Ends the engine that SetUp created, as the test needs a creation that fails from the start.
  render.Destroy();
  // A large count, so that surface creation keeps failing however often Create tries.
  gfx::CurrentWorld().faults.failedSurfaceCreations = 100;
  HWND view = gfx::CreateOffscreenWindow(RECT{0, 0, 64, 48});
  ASSERT_NE(render.Create(frame_->GetSafeHwnd(), view, 0, 0, 0, 0), 0);
  // Taken back before the sheet runs. What is tested is OK without a device, not OK in a world
  // that still fails.
  gfx::CurrentWorld().faults.failedSurfaceCreations = 0;
  ASSERT_EQ(render.Device(), nullptr);
  // HAL would be the choice otherwise, so RGB shows that the user's pick was stored.
  const long result = Run(Then({{Do([&] { Choose(Page(0), 1005, "RGB Emulation"); })}, ClickOK()}), true);
  EXPECT_EQ(result, 0) << render.GetLastErrorText();
  EXPECT_EQ(g_renderLastError.code, 0);
  ASSERT_NE(render.WindowedChoice().device, nullptr);
  EXPECT_EQ(render.WindowedChoice().device->name, "RGB Emulation");
  // This view is local to the test and not the one TearDown destroys, so the engine has to let go
  // of it here first.
  render.Destroy();
  gfx::DestroyOffscreenWindow(view);
}

}  // namespace
