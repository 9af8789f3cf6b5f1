// The driver manager over configured graphics worlds: which drivers survive their set-up
// with which boxes, and the defaults chosen for a window and for full screen.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Render/Direct3D/driver_manager.h"
#include "base/trace.h"
#include "platform/app_identity.h"
#include "gfx/gfx_world.h"
#include "platform/message_box.h"
#include "render/device_config.h"
#include "platform/scoped_test_home.h"
#include "vxq/render.h"

namespace {

// These tests describe a graphics world of drivers, modes and devices, install it, and check what
// the driver manager builds and chooses from it. Use replaces the world but leaves the manager
// alone, so a new world is seen only when InitDrvMgr next enumerates, which after a success
// requires FiniDrvMgr first. ChooseDriverDefaults runs that initialisation itself and then picks
// driver, mode and device for a window or for full screen. The fixture records message boxes and
// resets the global manager, world and trace state between tests.
constexpr GUID kSecondDriver = {0x5EC0BD00, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
using render_test::Device;
using render_test::kRampGuid;

// A driver with 640 x 480, 800 x 600 and 1024 x 768 at 16 and 32 bits, the desktop
// 1024 x 768 x 32, and a HAL and an RGB device.
gfx::DriverConfig Driver(const char* name) {
  // The primary setting and GUID are left at their defaults, which make this the primary display
  // driver; SecondDriver overrides both.
  gfx::DriverConfig driver;
  driver.name = name;
  driver.description = std::string(name) + " description";
  // Depth is the outer loop, so the three 16-bit modes come first and 1024x768x32 is last. The
  // full-screen fallback to the last compatible mode depends on this order.
  for (DWORD bits : {16u, 32u})
    for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}})
      driver.modes.push_back(gfx::DisplayModeConfig{w, h, bits});
  driver.desktop = gfx::DisplayModeConfig{1024, 768, 32};
  driver.devices = {Device(IID_IDirect3DHALDevice, "HAL", true, DDBD_16 | DDBD_32),
                    Device(IID_IDirect3DRGBDevice, "RGB", false, DDBD_16 | DDBD_32)};
  return driver;
}

// Modes and devices equal those of the first driver, so only the name and GUID tell which driver a
// lookup took.
gfx::DriverConfig SecondDriver() {
  gfx::DriverConfig driver = Driver("second");
  driver.primary = false;
  driver.guid = kSecondDriver;
  return driver;
}

// A null mode reads as "none", so a missing choice shows up as a failed comparison instead of a
// crash.
std::string ModeText(const CModeInfo* mode) {
  if (!mode) return "none";
  return std::to_string(mode->GetWidth()) + "x" + std::to_string(mode->GetHeight()) + "x" +
         std::to_string(mode->GetBitDepth());
}

// Names are joined in list order, so comparing the text checks both which drivers were kept and
// their order.
std::string DriverNames() {
  std::string names;
  for (CDriverInfo* driver = g_drvMgr.drivers.first; driver; driver = driver->next)
    names += (names.empty() ? "" : ",") + driver->name;
  return names;
}

class DriverManager : public testing::Test {
 protected:
  // Trace state is cleared before tracing is switched on, so that the trace read later holds this
  // test's lines.
  void SetUp() override {
    ResetTraceForTesting();
    g_traceLevel = 1;
    SetApplicationTitle("Viewer");
    // Each box is stored and answered with IDOK, which lets a test compare texts, captions and
    // flags. The handler captures this, so it must not outlive the fixture; TearDown replaces it
    // with an empty one.
    SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return IDOK;
    });
  }
  // The manager is emptied first, while this test's world and box handler are still in place;
  // after that the shared settings go back to neutral values for the next test.
  void TearDown() override {
    FiniDrvMgr();
    SetMessageBoxHandler({});
    gfx::SetWorld(gfx::DefaultWorld());
    ResetTraceForTesting();
    SetApplicationTitle("");
  }
  // The whole world is replaced, faults included, so a call without faults also ends those of an
  // earlier call.
  void Use(std::vector<gfx::DriverConfig> drivers, gfx::Faults faults = {}) {
    gfx::World world;
    world.drivers = std::move(drivers);
    world.faults = faults;
    gfx::SetWorld(world);
  }
  // Reads the trace file from the test's own program folder; if none was written the result is an
  // empty string.
  std::string Trace() const {
    std::ifstream in(home.ProgramFolder() + "trace_VXQTest.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // As a member it exists before SetUp runs and lasts until after TearDown, so trace files have
  // their folder the whole time.
  ScopedTestHome home;
  std::vector<MessageBoxRequest> boxes;
};

TEST_F(DriverManager, BuildsTheCataloguesOfEveryDriver) {
  Use({Driver("display"), SecondDriver()});
  ASSERT_EQ(InitDrvMgr(), S_OK);
  EXPECT_TRUE(g_drvMgr.IsInitialized());
  EXPECT_EQ(DriverNames(), "display,second");
  EXPECT_EQ(g_drvMgr.drivers.count, 2u);

  CDriverInfo* primary = g_drvMgr.drivers.first;
  // The flags are compared as a whole: a completed set-up has both catalogues loaded, and no other
  // flag may be set.
  EXPECT_EQ(primary->flags, kDriverValid | kDriverPrimary | kDriverModesLoaded | kDriverDevicesLoaded);
  EXPECT_EQ(primary->description, "display description");
  EXPECT_EQ(primary->GetGuid(), nullptr);
  // Both capability records must carry their structure size, 380 bytes.
  EXPECT_EQ(primary->hardwareCaps.dwSize, 380u);
  EXPECT_EQ(primary->emulationCaps.dwSize, 380u);
  EXPECT_NE(primary->hardwareCaps.dwCaps, 0u);  // read from the driver
  std::vector<std::string> modes;
  for (CModeInfo* mode = primary->modes.first; mode; mode = mode->next) modes.push_back(ModeText(mode));
  // Enumeration keeps the driver's own order, on which the choice of a last or first mode rests.
  EXPECT_EQ(modes, (std::vector<std::string>{"640x480x16", "800x600x16", "1024x768x16", "640x480x32", "800x600x32",
                                             "1024x768x32"}));
  EXPECT_EQ(primary->modes.count, 6u);
  EXPECT_EQ(ModeText(primary->modes.last), "1024x768x32");
  ASSERT_EQ(primary->devices.count, 2u);
  CDeviceInfo* hal = primary->devices.first;
  EXPECT_EQ(hal->name, "HAL");
  EXPECT_EQ(hal->description, "HAL description");
  EXPECT_TRUE(hal->IsHardware());
  EXPECT_EQ(hal->guid, IID_IDirect3DHALDevice);
  EXPECT_FALSE(hal->next->IsHardware());
  // The lists are linked both ways; the walk back from the last device needs the prev links.
  EXPECT_EQ(hal->next->prev, hal);

  CDriverInfo* second = primary->next;
  EXPECT_EQ(second->prev, primary);
  EXPECT_FALSE(second->IsPrimary());
  EXPECT_EQ(*second->GetGuid(), kSecondDriver);
  EXPECT_EQ(GetDriver(&kSecondDriver), second);
  EXPECT_TRUE(boxes.empty());

  // Initialised once: a second call enumerates nothing again.
  gfx::SetWorld(gfx::World{});
  // The installed world is now empty, so a renewed enumeration would fail. Success with the old
  // names shows that the call returned early.
  EXPECT_EQ(InitDrvMgr(), S_OK);
  EXPECT_EQ(DriverNames(), "display,second");

  EXPECT_EQ(FiniDrvMgr(), S_OK);
  EXPECT_FALSE(g_drvMgr.IsInitialized());
  EXPECT_EQ(g_drvMgr.drivers.first, nullptr);
  // Finishing an already finished manager is allowed and succeeds, which is why TearDown can call
  // it unconditionally.
  EXPECT_EQ(FiniDrvMgr(), S_OK);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("Init DrvMgr\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Fini DrvMgr\n"), std::string::npos) << trace;
  // Equal first and last positions mean the line occurs once, although InitDrvMgr was called
  // twice.
  EXPECT_EQ(trace.find("Init DrvMgr\n"), trace.rfind("Init DrvMgr\n"));
}

// A driver whose capabilities, modes or devices cannot be read is left out after its box;
// the others stay.
TEST_F(DriverManager, DriversThatCannotBeSetUpAreDroppedWithTheirBox) {
  // The mode count is that of whichever driver ends up first, so it belongs to "second" when
  // "display" has been dropped.
  struct Case {
    const char* what;
    std::function<void(gfx::DriverConfig&, gfx::Faults&)> spoil;  // applied to the first driver
    const char* kept;
    std::vector<std::string> boxTexts;  // the boxes of the spoilt driver
    const char* modesOfTheFirstKept;
  };
  // Reading modes stops at the first description of the wrong size. With modes[2] spoilt the two
  // before it remain and the driver is kept; with the first spoilt none remain, which counts as a
  // failure just like an empty mode list.
  const Case cases[] = {
      {"nothing wrong", [](gfx::DriverConfig&, gfx::Faults&) {}, "display,second", {}, "6"},
      {"first mode of size 120",
       [](gfx::DriverConfig& d, gfx::Faults&) { d.modes.front().sizeField = 120; }, "second",
       {"LoadModes failed"}, "6"},
      {"a later mode of size 120 ends the list",
       [](gfx::DriverConfig& d, gfx::Faults&) { d.modes[2].sizeField = 120; }, "display,second", {}, "2"},
      {"no modes", [](gfx::DriverConfig& d, gfx::Faults&) { d.modes.clear(); }, "second", {"LoadModes failed"}, "6"},
      {"no devices", [](gfx::DriverConfig& d, gfx::Faults&) { d.devices.clear(); }, "second",
       {"LoadDevices failed"}, "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::DriverConfig first = Driver("display");
    gfx::Faults faults;
    c.spoil(first, faults);
    Use({first, SecondDriver()}, faults);
    // The vector belongs to the fixture and would otherwise still hold the boxes of the previous
    // row.
    boxes.clear();
    ASSERT_EQ(InitDrvMgr(), S_OK);
    EXPECT_EQ(DriverNames(), c.kept);
    EXPECT_EQ(std::to_string(g_drvMgr.drivers.first->modes.count), c.modesOfTheFirstKept);
    // This has to stop the test on a mismatch, as the loop below indexes both vectors by the same
    // position.
    ASSERT_EQ(boxes.size(), c.boxTexts.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].text, c.boxTexts[i]);
      EXPECT_EQ(boxes[i].caption, "Viewer");
      // The low four bits of the flags select the buttons, so an icon flag does not affect this
      // check.
      EXPECT_EQ(boxes[i].flags & 0xF, MB_OK);
    }
    // Without this the next row's InitDrvMgr would return at once and keep the present drivers.
    FiniDrvMgr();
  }
}

// A driver that fails is dropped, and the manager itself fails only when none is left. The caps
// fault hits both drivers, hence two boxes and an empty list.
TEST_F(DriverManager, FailedCapabilitiesShowTheirCauseAndNoDriverLeftFailsTheManager) {
  gfx::Faults faults;
  faults.getCapsFails = true;
  Use({Driver("display"), SecondDriver()}, faults);
  EXPECT_EQ(InitDrvMgr(), kRenderGenericError);
  EXPECT_FALSE(g_drvMgr.IsInitialized());
  EXPECT_EQ(g_drvMgr.drivers.count, 0u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "GetCaps failed\nCAUSE: Generic failure.\n");
  EXPECT_EQ(boxes[0].caption, "Viewer ERROR");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONWARNING);

  // Without the DirectX 6 interfaces a driver is left out silently.
  boxes.clear();
  // Resetting the faults first leaves the missing interface as the sole cause; otherwise the caps
  // fault would still apply.
  faults = {};
  faults.noDirectDraw4 = true;
  Use({Driver("display")}, faults);
  EXPECT_EQ(InitDrvMgr(), kRenderGenericError);
  EXPECT_TRUE(boxes.empty());

  // No driver at all.
  Use({});
  EXPECT_EQ(InitDrvMgr(), kRenderGenericError);
  EXPECT_FALSE(g_drvMgr.IsInitialized());

  // A failed initialisation leaves the manager uninitialised: the next call enumerates again.
  Use({Driver("display")});
  EXPECT_EQ(InitDrvMgr(), S_OK);
  EXPECT_EQ(DriverNames(), "display");
}

// This record is created directly, outside the manager's list, so its own set-up and clean-up can
// be checked. The null GUID makes it the primary driver.
TEST_F(DriverManager, RecordTextsDefaultToUnknown) {
  Use({Driver("display")});
  CDriverInfo driver;
  ASSERT_EQ(driver.Create(nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(driver.name, "UNKNOWN");
  EXPECT_EQ(driver.description, "UNKNOWN");
  EXPECT_TRUE(driver.IsPrimary());
  EXPECT_TRUE(driver.IsValid());
  // Already set up: nothing is read again.
  gfx::SetWorld(gfx::World{});
  // With an empty world a second reading could not give six modes, so the count below shows that
  // the catalogue was kept.
  EXPECT_EQ(driver.Create(nullptr, "other", "other"), S_OK);
  EXPECT_EQ(driver.modes.count, 6u);
  // Destroy empties both lists and clears the valid flag, so a later Create would have to read the
  // driver again.
  driver.Destroy();
  EXPECT_FALSE(driver.IsValid());
  EXPECT_EQ(driver.modes.first, nullptr);
  EXPECT_EQ(driver.devices.count, 0u);
  EXPECT_EQ(driver.LoadModes(nullptr), kRenderInvalidParameters);
  EXPECT_EQ(driver.LoadDevices(nullptr), kRenderInvalidParameters);
}

// fullscreenIn is the request and fullscreenOut what the flag holds afterwards. In rows that fail,
// the three names are "-" and are not compared.
struct ChoiceCase {
  const char* what;
  std::function<void(gfx::DriverConfig&)> configure;
  const GUID* driverGuid;
  DWORD width, height, bits;
  const GUID* deviceGuid;
  int fullscreenIn;
  HRESULT result;
  int fullscreenOut;
  const char* driver;
  const char* mode;
  const char* device;
};

// A window needs a mode of exactly the wanted or desktop values. If that fails, full screen is
// tried, and the flag becomes 1 once that succeeds: a 1024x768x24 desktop matches no mode, so the
// result is 800x600x16 with the flag 1. When full screen fails too, the flag stays 0.
TEST_F(DriverManager, ChooseDriverDefaultsForAWindowAndForFullScreen) {
  auto same = [](gfx::DriverConfig&) {};
  const ChoiceCase cases[] = {
      {"window on the desktop mode", same, nullptr, 0, 0, 0, nullptr, 0, S_OK, 0, "display", "1024x768x32", "HAL"},
      {"window with a device asked for", same, nullptr, 0, 0, 0, &IID_IDirect3DRGBDevice, 0, S_OK, 0, "display",
       "1024x768x32", "RGB"},
      {"window size given", same, nullptr, 640, 480, 16, nullptr, 0, S_OK, 0, "display", "640x480x16", "HAL"},
      {"desktop depth no mode has: full screen", [](gfx::DriverConfig& d) { d.desktop.bits = 24; }, nullptr, 0, 0,
       0, nullptr, 0, S_OK, 1, "display", "800x600x16", "HAL"},
      {"full screen 0x0x0 gives 800x600x16", same, nullptr, 0, 0, 0, nullptr, 1, S_OK, 1, "display", "800x600x16",
       "HAL"},
      {"full screen, device without 16 bits: the last compatible mode",
       [](gfx::DriverConfig& d) {
         for (auto& device : d.devices) device.renderDepths = DDBD_32;
       },
       nullptr, 0, 0, 0, nullptr, 1, S_OK, 1, "display", "1024x768x32", "HAL"},
      {"full screen exact mode", same, nullptr, 1024, 768, 32, nullptr, 1, S_OK, 1, "display", "1024x768x32", "HAL"},
      {"full screen mode the driver lacks", same, nullptr, 1600, 1200, 32, nullptr, 1, S_OK, 1, "display",
       "1024x768x32", "HAL"},
      {"full screen with the RGB device", same, nullptr, 0, 0, 0, &IID_IDirect3DRGBDevice, 1, S_OK, 1, "display",
       "800x600x16", "RGB"},
      {"unknown device GUID falls back to hardware", same, nullptr, 0, 0, 0, &kRampGuid, 1, S_OK, 1, "display",
       "800x600x16", "HAL"},
      {"driver by GUID", same, &kSecondDriver, 0, 0, 0, nullptr, 1, S_OK, 1, "second", "800x600x16", "HAL"},
      {"unknown driver GUID: the primary", same, &kRampGuid, 0, 0, 0, nullptr, 1, S_OK, 1, "display", "800x600x16",
       "HAL"},
      {"no device renders any mode",
       [](gfx::DriverConfig& d) {
         // Only the first driver is changed. "second" could still render every mode, yet the
         // choice fails, because it does not move on to another driver.
         for (auto& device : d.devices) device.renderDepths = DDBD_8;
       },
       nullptr, 0, 0, 0, nullptr, 0, kRenderGenericError, 0, "-", "-", "-"},
      {"full screen, no device renders any mode",
       [](gfx::DriverConfig& d) {
         for (auto& device : d.devices) device.renderDepths = DDBD_8;
       },
       nullptr, 0, 0, 0, nullptr, 1, kRenderGenericError, 1, "-", "-", "-"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::DriverConfig display = Driver("display");
    c.configure(display);
    Use({display, SecondDriver()});
    int fullscreen = c.fullscreenIn;
    CDriverInfo* driver = nullptr;
    CModeInfo* mode = nullptr;
    CDeviceInfo* device = nullptr;
    // The manager is set up by the first choice.
    ASSERT_FALSE(g_drvMgr.IsInitialized());
    // The flag is both input and output, so each row passes its own copy.
    EXPECT_EQ(ChooseDriverDefaults(c.driverGuid, c.width, c.height, c.bits, c.deviceGuid, &fullscreen, &driver, &mode,
                                   &device),
              c.result);
    // This holds for failing rows too: a failed choice leaves the manager set up.
    EXPECT_TRUE(g_drvMgr.IsInitialized());
    EXPECT_EQ(fullscreen, c.fullscreenOut);
    if (c.result == S_OK) {
      ASSERT_NE(driver, nullptr);
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(driver->name, c.driver);
      EXPECT_EQ(ModeText(mode), c.mode);
      EXPECT_EQ(device->name, c.device);
      // Whatever path led to the pair, the chosen device must be able to render the chosen mode.
      EXPECT_TRUE(mode->IsCompatible(device));
    } else {
      // After a failure no output may hold part of a choice, such as a driver without a mode.
      EXPECT_EQ(driver, nullptr);
      EXPECT_EQ(mode, nullptr);
      EXPECT_EQ(device, nullptr);
    }
    // The next row installs another world and expects to find the manager uninitialised.
    FiniDrvMgr();
  }
}

// Driver, mode and device outputs are each required. They are checked before anything else
// happens, so a refused call does not set up the manager.
TEST_F(DriverManager, ChooseDriverDefaultsNeedsItsOutputsAndADriver) {
  CDriverInfo* driver = nullptr;
  CModeInfo* mode = nullptr;
  CDeviceInfo* device = nullptr;
  int fullscreen = 0;
  EXPECT_EQ(ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &fullscreen, nullptr, &mode, &device),
            kRenderInvalidParameters);
  EXPECT_EQ(ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &fullscreen, &driver, nullptr, &device),
            kRenderInvalidParameters);
  EXPECT_EQ(ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &fullscreen, &driver, &mode, nullptr),
            kRenderInvalidParameters);
  EXPECT_FALSE(g_drvMgr.IsInitialized());
  // The manager's failure is passed on.
  Use({});
  EXPECT_EQ(ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &fullscreen, &driver, &mode, &device), kRenderGenericError);
}

// The two choosers are called directly on a driver, which shows how they differ when a mode is
// missing: the windowed one fails and leaves the mode null, where full screen would fall back to
// another mode.
TEST_F(DriverManager, WindowedChoiceTakesOnlyTheExactDesktopMode) {
  Use({Driver("display")});
  ASSERT_EQ(InitDrvMgr(), S_OK);
  CDriverInfo* driver = g_drvMgr.drivers.first;
  CModeInfo* mode = nullptr;
  CDeviceInfo* device = nullptr;
  EXPECT_EQ(ChooseWindowedDefaults(driver, 1600, 1200, 32, nullptr, &mode, &device), kRenderGenericError);
  EXPECT_EQ(mode, nullptr);
  // One value 0 takes all three from the desktop.
  EXPECT_EQ(ChooseWindowedDefaults(driver, 640, 0, 16, nullptr, &mode, &device), S_OK);
  EXPECT_EQ(ModeText(mode), "1024x768x32");
  // Here too a single 0 discards the other two values: the 32 is ignored and the full-screen
  // default of 800x600x16 is taken, not the desktop mode.
  EXPECT_EQ(ChooseFullscreenDefaults(driver, 640, 0, 32, nullptr, &mode, &device), S_OK);
  EXPECT_EQ(ModeText(mode), "800x600x16");
}

}  // namespace
