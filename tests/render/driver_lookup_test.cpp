// The driver manager's lookups and record queries over lists filled by hand, as the
// selection rules must hold whatever display API filled them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/Direct3D/driver_manager.h"
#include "vxq/render.h"

namespace {

// These tests fill driver, mode and device lists by hand and check the lookups over them, with no
// display API behind the records. HandDriver builds one driver's two lists from specs, while the
// HandDrivers fixture appends whole drivers to the global g_drvMgr and empties it again. The
// lookups come in pairs: a Find function returns an exact match or null and writes a second choice
// through its fallback pointer, and the matching Get function returns the match or else that
// fallback. The tables therefore state both answers and check the Get function against the same
// row. List order decides many of the results, so reordering a row's records changes what it
// tests.
constexpr GUID kRampGuid = {0xF2086B20, 0x259F, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
constexpr GUID kOtherGuid = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// The last member ends up in dwSize. Leaving it out gives a well-formed description, and {640,
// 480, 16, 120} gives one that the lookups must refuse to match.
struct ModeSpec {
  DWORD width, height, bits;
  DWORD sizeField = DDSURFACEDESC2_SIZE;
};

// Width, height and pixel format each get their DDSD flag, since the getters of CModeInfo read a
// value as 0 when its flag is absent. The rest of the description stays zero.
DDSURFACEDESC2 ModeDesc(const ModeSpec& spec) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = spec.sizeField;
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = spec.width;
  desc.dwHeight = spec.height;
  desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  // An 8-bit mode is a palette mode, so it carries the palette flag beside DDPF_RGB; the other
  // depths are plain RGB.
  desc.ddpfPixelFormat.dwFlags = DDPF_RGB | (spec.bits == 8 ? DDPF_PALETTEINDEXED8 : 0);
  desc.ddpfPixelFormat.dwRGBBitCount = spec.bits;
  return desc;
}

// The records are chained through their own next pointers, so each one has to be a separate object
// that outlives this call.
CModeInfo* NewMode(const ModeSpec& spec) {
  auto* mode = new CModeInfo;
  mode->desc = ModeDesc(spec);
  return mode;
}

// With valid false the device still gets its GUID and descriptions but loses its flags, which
// makes a record that is listed yet not set up.
struct DeviceSpec {
  std::string name;
  GUID guid;
  bool hardware;
  DWORD renderDepths;  // in the hardware description of a hardware device, else the emulation one
  bool valid = true;
};

// Both descriptions get their size, but only the one that counts for this kind of device gets the
// depths. The other keeps a depth mask of 0, so code that consulted the wrong description would
// find a device that renders nothing.
CDeviceInfo* NewDevice(const DeviceSpec& spec) {
  D3DDEVICEDESC hardware{};
  hardware.dwSize = sizeof hardware;
  D3DDEVICEDESC emulation{};
  emulation.dwSize = sizeof emulation;
  D3DDEVICEDESC& described = spec.hardware ? hardware : emulation;
  // A nonzero colour model in the hardware description is what makes IsHardware true;
  // SameModeAndCompatibility clears it to turn a HAL into an emulated device.
  described.dcmColorModel = spec.hardware ? 2 : 0;
  described.dwDeviceRenderBitDepth = spec.renderDepths;
  auto* device = new CDeviceInfo;
  // EXPECT is needed here because the ASSERT macros return without a value and so cannot be used
  // in a function that returns one.
  EXPECT_EQ(device->Create(&spec.guid, "description", spec.name.c_str(), &hardware, &emulation), S_OK);
  // This has to follow Create, which is what sets the device up; done earlier, it would be undone.
  if (!spec.valid) device->flags = 0;
  return device;
}

// One driver whose modes and devices are filled by hand.
struct HandDriver {
  // Its flags are set directly instead of through Create, which would read modes and devices from
  // the display API.
  CDriverInfo driver;

  // Specs are added in the order given, so index 0 is the head of the list and the last spec its
  // tail. The lookups depend on that order.
  HandDriver(const std::vector<ModeSpec>& modes, const std::vector<DeviceSpec>& devices) {
    driver.flags = kDriverValid | kDriverPrimary;
    for (const ModeSpec& mode : modes) driver.AddMode(NewMode(mode));
    for (const DeviceSpec& device : devices) driver.AddDevice(NewDevice(device));
  }
  // Index 0 of an empty list gives null, which the row without modes relies on. An index beyond
  // the number of modes would step through a null pointer.
  CModeInfo* ModeAt(int index) const {
    CModeInfo* mode = driver.modes.first;
    while (index-- > 0) mode = mode->next;
    return mode;
  }
  // Returns the first device of that name, so a test that looks devices up this way needs distinct
  // names in its list.
  CDeviceInfo* Device(const std::string& name) const {
    for (CDeviceInfo* device = driver.devices.first; device; device = device->next)
      if (device->name == name) return device;
    return nullptr;
  }
};

// Null becomes "none", which lets a table state a missing result as plain text and keeps a failed
// comparison readable.
std::string NameOf(const CDeviceInfo* device) { return device ? device->name : "none"; }

// The text comes from the getters, for example 800x600x16. Two records with equal values give
// equal text, so identity has to be checked by pointer.
std::string Describe(const CModeInfo* mode) {
  if (!mode) return "none";
  return std::to_string(mode->GetWidth()) + "x" + std::to_string(mode->GetHeight()) + "x" +
         std::to_string(mode->GetBitDepth());
}

const DeviceSpec kRamp{"Ramp", kRampGuid, false, DDBD_8 | DDBD_16 | DDBD_32};
const DeviceSpec kRgb{"RGB", IID_IDirect3DRGBDevice, false, DDBD_16 | DDBD_32};
const DeviceSpec kMmx{"MMX", IID_IDirect3DMMXDevice, false, DDBD_16 | DDBD_32};
// The three HAL specs share name and GUID and differ only in the depths they render, so a row can
// change compatibility without changing which device is asked for.
const DeviceSpec kHal{"HAL", IID_IDirect3DHALDevice, true, DDBD_16 | DDBD_32};
const DeviceSpec kHal32{"HAL", IID_IDirect3DHALDevice, true, DDBD_32};
const DeviceSpec kHal8{"HAL", IID_IDirect3DHALDevice, true, DDBD_8};

// The depth mapping is exact, with no rounding: 15, 0 and 64 bits give the mask 0. Since
// compatibility tests a device's depth mask, a mode of such a depth suits no device.
TEST(DriverRecords, DepthFlagsAndPalettizedFormats) {
  const std::pair<DWORD, DWORD> depths[] = {{1, DDBD_1},   {2, DDBD_2},   {4, DDBD_4}, {8, DDBD_8}, {16, DDBD_16},
                                            {24, DDBD_24}, {32, DDBD_32}, {0, 0},      {15, 0},     {64, 0}};
  for (auto [bits, flag] : depths) EXPECT_EQ(BitDepthToDDBD(bits), flag) << bits;

  // One palette flag is enough, with or without DDPF_RGB beside it; an alpha flag does not count
  // as a palette.
  const std::pair<DWORD, bool> formats[] = {{DDPF_PALETTEINDEXED1, true}, {DDPF_PALETTEINDEXED2, true},
                                            {DDPF_PALETTEINDEXED4, true}, {DDPF_RGB | DDPF_PALETTEINDEXED8, true},
                                            {DDPF_RGB, false},            {DDPF_RGB | DDPF_ALPHAPIXELS, false}};
  for (auto [flags, palettized] : formats) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    format.dwFlags = flags;
    EXPECT_EQ(IsPalettizedFormat(&format), palettized) << std::hex << flags;
  }
  EXPECT_FALSE(IsPalettizedFormat(nullptr));
}

TEST(DriverRecords, ModeValuesNeedTheirFlagsAndGetInfoReportsRefreshZero) {
  CModeInfo mode;
  mode.desc = ModeDesc({800, 600, 16});
  // dwMipMapCount shares its storage with dwRefreshRate in DDSURFACEDESC2, so this puts a rate of
  // 75 into the mode.
  mode.desc.dwMipMapCount = 75;  // a rate the driver reported
  // The outputs start at 1 so that the expected refresh of 0 must have been written by GetInfo and
  // cannot be a leftover.
  DWORD w = 1, h = 1, bits = 1, refresh = 1;
  ASSERT_EQ(mode.GetInfo(w, h, bits, refresh), S_OK);
  EXPECT_EQ(std::vector<DWORD>({w, h, bits, refresh}), std::vector<DWORD>({800, 600, 16, 0}));

  // Each row spoils one property of a good description. GetInfo then fails as a whole, while the
  // getters lose just the value concerned: without the width flag they read 0, 600 and 16, and
  // Matches(0, 600, 16) is still true. With size 120 the getters read every value, yet Matches is
  // false.
  struct Broken {
    const char* what;
    void (*spoil)(DDSURFACEDESC2&);
    DWORD width, height, bits;  // what the getters then read
  };
  const Broken cases[] = {
      {"size 120", [](DDSURFACEDESC2& d) { d.dwSize = 120; }, 800, 600, 16},
      {"no width flag", [](DDSURFACEDESC2& d) { d.dwFlags &= ~DDSD_WIDTH; }, 0, 600, 16},
      {"no height flag", [](DDSURFACEDESC2& d) { d.dwFlags &= ~DDSD_HEIGHT; }, 800, 0, 16},
      {"no format flag", [](DDSURFACEDESC2& d) { d.dwFlags &= ~DDSD_PIXELFORMAT; }, 800, 600, 0},
      {"format size 28", [](DDSURFACEDESC2& d) { d.ddpfPixelFormat.dwSize = 28; }, 800, 600, 0},
  };
  for (const Broken& broken : cases) {
    CModeInfo spoilt;
    // Copying the good description for each row keeps the damage of one row out of the next.
    spoilt.desc = mode.desc;
    broken.spoil(spoilt.desc);
    EXPECT_EQ(spoilt.GetInfo(w, h, bits, refresh), E_FAIL) << broken.what;
    EXPECT_EQ(spoilt.GetWidth(), broken.width) << broken.what;
    EXPECT_EQ(spoilt.GetHeight(), broken.height) << broken.what;
    EXPECT_EQ(spoilt.GetBitDepth(), broken.bits) << broken.what;
    // A description of another size matches nothing, not even itself.
    EXPECT_EQ(spoilt.Matches(broken.width, broken.height, broken.bits), spoilt.desc.dwSize == DDSURFACEDESC2_SIZE)
        << broken.what;
  }
  EXPECT_FALSE(CModeInfo().GetInfo(w, h, bits, refresh) == S_OK);
}

// IsSameMode is not symmetric. The record it is called on must have the right description size,
// while the argument is judged by its values, so mode 0 equals mode 1 but mode 1 does not equal
// mode 0.
TEST(DriverRecords, SameModeAndCompatibility) {
  HandDriver hand({{640, 480, 16}, {640, 480, 16, 120}, {640, 480, 32}, {640, 480, 15}, {640, 480, 8}},
                  {kHal, kRgb, kRamp});
  CModeInfo* mode16 = hand.ModeAt(0);
  EXPECT_TRUE(mode16->IsSameMode(hand.ModeAt(1)));
  EXPECT_FALSE(hand.ModeAt(1)->IsSameMode(mode16));  // this one of size 120
  EXPECT_FALSE(mode16->IsSameMode(hand.ModeAt(2)));
  EXPECT_FALSE(mode16->IsSameMode(nullptr));

  struct Case {
    int mode;
    const char* device;
    bool compatible;
  };
  // Index 0 is the 16-bit mode, 2 the 32-bit, 3 the 15-bit and 4 the 8-bit one. Of the three
  // devices only Ramp has DDBD_8 in its mask, so it alone takes mode 4.
  const Case cases[] = {
      {0, "HAL", true},  {0, "RGB", true},  {0, "Ramp", true},  {2, "HAL", true},
      {4, "HAL", false}, {4, "RGB", false}, {4, "Ramp", true},
      // 15 bits has no depth flag: no device renders it.
      {3, "HAL", false}, {3, "RGB", false}, {3, "Ramp", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hand.ModeAt(c.mode)->IsCompatible(hand.Device(c.device)), c.compatible) << c.mode << " " << c.device;
  EXPECT_FALSE(mode16->IsCompatible(nullptr));

  // A hardware device is judged by its hardware description, any other by its emulation one.
  CDeviceInfo* hal = hand.Device("HAL");
  // The 8-bit depth goes into the emulation description while the device still counts as hardware,
  // so the mode stays incompatible. Clearing the colour model below switches the judgement to this
  // description, and the same mode becomes compatible.
  hal->emulationDesc.dwDeviceRenderBitDepth = DDBD_8;
  EXPECT_FALSE(hand.ModeAt(4)->IsCompatible(hal));
  hal->hardwareDesc.dcmColorModel = 0;
  EXPECT_FALSE(hal->IsHardware());
  EXPECT_TRUE(hand.ModeAt(4)->IsCompatible(hal));
}

// A null GUID means different things to the two records: a device refuses it in Create and never
// matches it, while for a driver it names the primary display.
TEST(DriverRecords, DeviceAndDriverGuids) {
  CDeviceInfo device;
  EXPECT_EQ(device.Create(nullptr, "d", "n", nullptr, nullptr), kRenderInvalidParameters);
  EXPECT_FALSE(device.HasGuid(&kRampGuid));
  // Only the GUID is required. Missing texts become "UNKNOWN", and missing descriptions still end
  // up with their dwSize filled in.
  ASSERT_EQ(device.Create(&kRampGuid, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(device.name, "UNKNOWN");
  EXPECT_EQ(device.description, "UNKNOWN");
  EXPECT_EQ(device.hardwareDesc.dwSize, 252u);
  EXPECT_EQ(device.emulationDesc.dwSize, 252u);
  EXPECT_TRUE(device.HasGuid(&kRampGuid));
  EXPECT_FALSE(device.HasGuid(nullptr));
  EXPECT_FALSE(device.HasGuid(&kOtherGuid));

  CDriverInfo primary;
  primary.flags = kDriverValid | kDriverPrimary;
  EXPECT_EQ(primary.GetGuid(), nullptr);
  EXPECT_TRUE(primary.HasGuid(nullptr));
  EXPECT_FALSE(primary.HasGuid(&kOtherGuid));
  CDriverInfo secondary;
  secondary.flags = kDriverValid;
  secondary.guid = kOtherGuid;
  ASSERT_NE(secondary.GetGuid(), nullptr);
  EXPECT_EQ(*secondary.GetGuid(), kOtherGuid);
  EXPECT_TRUE(secondary.HasGuid(&kOtherGuid));
  EXPECT_FALSE(secondary.HasGuid(nullptr));
  // The GUID is still stored, but a driver without kDriverValid does not match it.
  secondary.flags = 0;
  EXPECT_FALSE(secondary.HasGuid(&kOtherGuid));
}

// Drivers put into the manager's list by hand, removed again at the end of the test.
class HandDrivers : public testing::Test {
 protected:
  // g_drvMgr is global, so drivers left in it would be seen by whichever test runs next.
  void TearDown() override { DestroyDrivers(); }
  // A null GUID makes the driver the primary one. Appending keeps the call order, which decides
  // the fallback when no primary is found.
  CDriverInfo* Add(const char* name, const GUID* guid, bool valid = true) {
    auto* driver = new CDriverInfo;
    driver->name = name;
    if (guid)
      driver->guid = *guid;
    else
      driver->flags |= kDriverPrimary;
    if (valid) driver->flags |= kDriverValid;
    g_drvMgr.drivers.Append(driver);
    return driver;
  }
};

// The fallback is the first driver visited until a primary one is passed over, which then replaces
// it. Asking for null stops at P itself, so the fallback is still A; asking for the third GUID
// passes P on the way to B, so it is P.
TEST_F(HandDrivers, DriverLookupFallsBackToThePrimaryThenTheFirst) {
  const GUID second = {2, 0, 0, {}};
  const GUID third = {3, 0, 0, {}};
  const GUID missing = {9, 0, 0, {}};
  CDriverInfo* a = Add("A", &second);
  CDriverInfo* p = Add("P", nullptr);
  CDriverInfo* b = Add("B", &third);
  Add("X", &missing, false);  // not set up: never found

  struct Case {
    const GUID* guid;
    CDriverInfo* start;
    CDriverInfo* found;
    CDriverInfo* fallback;
  };
  // A start driver limits the search to itself and what follows: from P the second GUID is not
  // found, because A lies before it.
  const Case cases[] = {
      {nullptr, nullptr, p, a}, {&second, nullptr, a, a}, {&third, nullptr, b, p},
      {&missing, nullptr, nullptr, p}, {&second, p, nullptr, p}, {&third, b, b, b},
  };
  for (const Case& c : cases) {
    CDriverInfo* fallback = nullptr;
    EXPECT_EQ(FindDriver(c.guid, &fallback, c.start), c.found);
    EXPECT_EQ(fallback, c.fallback);
    EXPECT_EQ(GetDriver(c.guid, c.start), c.found ? c.found : c.fallback);
  }

  // Without a primary display driver an unknown GUID gives the first driver.
  DestroyDrivers();
  CDriverInfo* first = Add("A", &second);
  Add("B", &third);
  EXPECT_EQ(GetDriver(&missing), first);
  EXPECT_EQ(GetDriver(nullptr), first);
}

// The fallback follows the modes visited before the match: the first mode, replaced by each
// 640x480x8 mode met later. In the "exact" row the search stops at 800x600x16 with 640x480x16 as
// fallback.
TEST(DriverLookup, FindModeFallsBackToTheLast640x480x8ElseTheFirst) {
  struct Case {
    const char* what;
    std::vector<ModeSpec> modes;
    ModeSpec wanted;
    const char* found;
    const char* fallback;
  };
  const Case cases[] = {
      {"exact", {{640, 480, 16}, {800, 600, 16}}, {800, 600, 16}, "800x600x16", "640x480x16"},
      {"no exact, no 8 bits", {{640, 480, 16}, {800, 600, 16}}, {1024, 768, 16}, "none", "640x480x16"},
      {"last 640x480x8", {{800, 600, 16}, {640, 480, 8}, {640, 480, 16}, {640, 480, 8}}, {1, 1, 16}, "none",
       "640x480x8"},
      {"size other than 124 never matches", {{640, 480, 16}, {800, 600, 16, 120}}, {800, 600, 16}, "none",
       "640x480x16"},
      {"no modes", {}, {640, 480, 16}, "none", "none"},
  };
  for (const Case& c : cases) {
    HandDriver hand(c.modes, {kRgb});
    CModeInfo* fallback = hand.ModeAt(0);
    CModeInfo* found = FindMode(&hand.driver, c.wanted.width, c.wanted.height, c.wanted.bits, &fallback);
    EXPECT_EQ(Describe(found), c.found) << c.what;
    EXPECT_EQ(Describe(fallback), c.fallback) << c.what;
    // With a null device GetMode ignores compatibility and answers as FindMode does.
    EXPECT_EQ(Describe(GetMode(&hand.driver, c.wanted.width, c.wanted.height, c.wanted.bits, nullptr)),
              std::string(c.found) != "none" ? c.found : c.fallback)
        << c.what;
  }
  // The last 640 x 480 x 8 mode, not the first: the fallback is that very record.
  HandDriver hand({{640, 480, 8}, {800, 600, 16}, {640, 480, 8}}, {kRgb});
  // Both 640x480x8 modes have the same text, so only comparing pointers can tell the last from the
  // first.
  CModeInfo* fallback = nullptr;
  FindMode(&hand.driver, 1, 1, 1, &fallback);
  EXPECT_EQ(fallback, hand.ModeAt(2));
}

// The fallback here is the last compatible mode visited before the match. For 800x600x32 on kHal
// that is 640x480x32, the record just before it; for 800x600x16 on kHal32 the exact mode is passed
// over, and the walk ends with 800x600x32.
TEST(DriverLookup, FindModeForDevicePassesOverModesTheDeviceCannotRender) {
  struct Case {
    const char* what;
    std::vector<ModeSpec> modes;
    DeviceSpec device;
    ModeSpec wanted;
    const char* found;
    const char* fallback;
  };
  const std::vector<ModeSpec> modes = {{640, 480, 16}, {800, 600, 16}, {640, 480, 32}, {800, 600, 32}, {1024, 768, 16}};
  const Case cases[] = {
      {"exact and compatible", modes, kHal, {800, 600, 32}, "800x600x32", "640x480x32"},
      {"exact passed over: last compatible", modes, kHal32, {800, 600, 16}, "none", "800x600x32"},
      {"first mode incompatible", {{640, 480, 16}, {800, 600, 32}}, kHal32, {1, 1, 32}, "none", "800x600x32"},
      {"only the first compatible", {{640, 480, 32}, {800, 600, 16}}, kHal32, {1, 1, 32}, "none", "640x480x32"},
      {"nothing compatible", modes, kHal8, {640, 480, 8}, "none", "none"},
      {"15 bits", {{640, 480, 15}, {800, 600, 15}}, kRamp, {640, 480, 15}, "none", "none"},
  };
  for (const Case& c : cases) {
    HandDriver hand(c.modes, {c.device});
    CDeviceInfo* device = hand.driver.devices.first;
    // The fallback starts at a real mode, so the rows that expect "none" also prove that the
    // function clears it.
    CModeInfo* fallback = hand.ModeAt(0);
    CModeInfo* found = FindModeForDevice(&hand.driver, c.wanted.width, c.wanted.height, c.wanted.bits, device,
                                         &fallback);
    EXPECT_EQ(Describe(found), c.found) << c.what;
    EXPECT_EQ(Describe(fallback), c.fallback) << c.what;
    EXPECT_EQ(Describe(GetMode(&hand.driver, c.wanted.width, c.wanted.height, c.wanted.bits, device)),
              std::string(c.found) != "none" ? c.found : c.fallback)
        << c.what;
  }
  HandDriver hand(modes, {kHal});
  CModeInfo* fallback = hand.ModeAt(0);
  // 640x480x16 is in the list, yet without a device nothing counts as compatible, so both answers
  // are null.
  EXPECT_EQ(FindModeForDevice(&hand.driver, 640, 480, 16, nullptr, &fallback), nullptr);
  EXPECT_EQ(fallback, nullptr);
}

// Without a GUID nothing is ever found and the answer comes from the fallback alone. With one, the
// fallback reflects only the devices before the match: in {Ramp, RGB, HAL} the search for RGB
// stops before HAL is seen, leaving Ramp.
TEST(DriverLookup, FindDevicePrefersHardwareThenRgbThenMmxThenTheFirst) {
  struct Case {
    const char* what;
    std::vector<DeviceSpec> devices;
    const GUID* guid;
    const char* found;
    const char* fallback;
  };
  // This device can't be found by its GUID, but it still wins the RGB place in the fallback order,
  // since that preference does not look at whether the device is set up.
  const DeviceSpec invalidRgb{"RGB-unset", IID_IDirect3DRGBDevice, false, DDBD_16, false};
  const Case cases[] = {
      {"by GUID", {kRamp, kRgb, kHal}, &IID_IDirect3DRGBDevice, "RGB", "Ramp"},
      {"by GUID, hardware seen first", {kHal, kRgb}, &IID_IDirect3DRGBDevice, "RGB", "HAL"},
      {"no GUID: hardware", {kRamp, kRgb, kHal}, nullptr, "none", "HAL"},
      {"no hardware: RGB before MMX", {kRamp, kMmx, kRgb}, nullptr, "none", "RGB"},
      {"then MMX", {kRamp, kMmx}, nullptr, "none", "MMX"},
      {"then the first", {kRamp}, nullptr, "none", "Ramp"},
      {"unknown GUID", {kRamp, kRgb}, &kOtherGuid, "none", "RGB"},
      {"a device not set up is not found", {kRamp, invalidRgb}, &IID_IDirect3DRGBDevice, "none", "RGB-unset"},
      {"no devices", {}, nullptr, "none", "none"},
  };
  for (const Case& c : cases) {
    HandDriver hand({{640, 480, 16}}, c.devices);
    CDeviceInfo* fallback = nullptr;
    EXPECT_EQ(NameOf(FindDevice(&hand.driver, c.guid, &fallback)), c.found) << c.what;
    EXPECT_EQ(NameOf(fallback), c.fallback) << c.what;
    EXPECT_EQ(NameOf(GetDevice(&hand.driver, c.guid, nullptr)), std::string(c.found) != "none" ? c.found : c.fallback)
        << c.what;
  }
}

// Walking from the tail, each compatible device replaces the fallback, so the one nearest the
// front remains. Without a GUID the first hardware device met ends the walk and is both result and
// fallback. With a GUID the match leaves the fallback alone: asking {Ramp, RGB, HAL} for RGB at 16
// bits gives RGB with HAL as fallback.
TEST(DriverLookup, FindDeviceForModeWalksBackFromTheLastDevice) {
  // Unlike kRamp it lacks 32 bits, which is what lets a row have its front device incompatible
  // with a 32-bit mode.
  const DeviceSpec ramp16{"Ramp", kRampGuid, false, DDBD_16};
  struct Case {
    const char* what;
    std::vector<DeviceSpec> devices;
    DWORD bits;
    const GUID* guid;
    const char* found;
    const char* fallback;
  };
  const Case cases[] = {
      {"no GUID: the hardware device", {kRamp, kRgb, kHal}, 16, nullptr, "HAL", "HAL"},
      {"HAL cannot render: the front-most compatible", {kRamp, kRgb, kHal32}, 16, nullptr, "none", "Ramp"},
      {"wanted GUID compatible", {kRamp, kRgb, kHal}, 16, &IID_IDirect3DRGBDevice, "RGB", "HAL"},
      {"wanted GUID not compatible", {kRamp, kRgb, kHal}, 8, &IID_IDirect3DRGBDevice, "none", "Ramp"},
      {"with a GUID the hardware device is not taken", {kRgb, kHal}, 16, &kRampGuid, "none", "RGB"},
      {"hardware nearest the end", {kHal, kRgb, {"HAL2", kOtherGuid, true, DDBD_16}}, 16, nullptr, "HAL2", "HAL2"},
      {"only the last compatible", {ramp16, kRgb}, 32, nullptr, "none", "RGB"},
      {"none compatible", {ramp16}, 32, nullptr, "none", "none"},
      {"15 bits", {kRamp, kRgb, kHal}, 15, nullptr, "none", "none"},
  };
  for (const Case& c : cases) {
    HandDriver hand({{640, 480, c.bits}}, c.devices);
    CModeInfo* mode = hand.ModeAt(0);
    // Starting from the head of the list shows that the fallback is cleared when no device suits
    // the mode.
    CDeviceInfo* fallback = hand.driver.devices.first;
    EXPECT_EQ(NameOf(FindDeviceForMode(&hand.driver, c.guid, mode, &fallback)), c.found) << c.what;
    EXPECT_EQ(NameOf(fallback), c.fallback) << c.what;
    // Passing a mode makes GetDevice choose by compatibility; with a null mode it uses the
    // FindDevice order instead.
    EXPECT_EQ(NameOf(GetDevice(&hand.driver, c.guid, mode)), std::string(c.found) != "none" ? c.found : c.fallback)
        << c.what;
  }
  HandDriver hand({{640, 480, 16}}, {kHal});
  CDeviceInfo* fallback = hand.driver.devices.first;
  EXPECT_EQ(FindDeviceForMode(&hand.driver, nullptr, nullptr, &fallback), nullptr);
  EXPECT_EQ(fallback, nullptr);
}

}  // namespace
