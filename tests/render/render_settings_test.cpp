// The three settings records: their defaults, the device states their Apply sets and in
// which order, where a failure stops, and the texture format choice.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/texture_format_state.h"
#include "render/state_recording_device.h"

namespace {

using Call = StateRecordingDevice::Call;

// Float states travel to the device as DWORDs with the same bits: 0.5f becomes 0x3F000000, not 0.
// Comparing through this is therefore bit exact.
DWORD Bits(float value) { return std::bit_cast<DWORD>(value); }

// Keeps the module-wide texture format state of one test from the others.
class TextureFormatState : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Runs before and after each test, so neither an earlier test's choice nor this one's leaks. A
  // count of 0 is an empty format table, and -1 stands for no format chosen.
  static void Reset() {
    g_textureFormatCount = 0;
    g_requestedTextureFormat = -1;
    g_currentTextureFormat = -1;
    g_force256 = 0;
  }
};

TEST(RenderSettings, DefaultsAndSetDefaults) {
  CRenderSettings render;
  const std::vector<std::uint32_t> renderDefaults = {2, 3, 0, 1, 1, 1, 1, 0, 0, 0};
  // Flattening the record lets one comparison cover all ten fields; the order here must match the
  // order of the expected list.
  auto renderFields = [](const CRenderSettings& r) {
    return std::vector<std::uint32_t>{r.shadeMode, r.fillMode, r.antialias,           r.zBuffer, r.textures,
                                      r.dither,    r.specular, r.sendToExternalTarget, r.order,   r.renderOff};
  };
  EXPECT_EQ(renderFields(render), renderDefaults);
  render = {};
  // Six fields are moved off their defaults, so SetDefaults has to write them back and cannot pass
  // by leaving the record as it was.
  render.shadeMode = 1;
  render.fillMode = 1;
  render.antialias = 1;
  render.zBuffer = 0;
  render.order = 1;
  render.renderOff = 1;
  render.SetDefaults();
  EXPECT_EQ(renderFields(render), renderDefaults);

  CEnvironmentSettings environment;
  auto environmentFields = [](const CEnvironmentSettings& e) {
    // The three floats are stored as bits so that they fit in the same integer list as the colours
    // and flags.
    return std::vector<std::uint32_t>{e.ambientColor,   e.fogColor,        e.backgroundColor, e.fogMode,
                                      Bits(e.fogStart), Bits(e.fogEnd),    Bits(e.fogDensity), e.fogEnable,
                                      e.ambientEnable,  e.solidBackground};
  };
  const std::vector<std::uint32_t> environmentDefaults = {
      0x282828, 0xC8C8C8, 0, 3, Bits(100.0f), Bits(10000.0f), Bits(0.5f), 0, 1, 0};
  EXPECT_EQ(environmentFields(environment), environmentDefaults);
  environment.fogEnable = 1;
  environment.fogDensity = 0.9f;
  environment.backgroundColor = 0x123456;
  environment.ambientEnable = 0;
  environment.SetDefaults();
  EXPECT_EQ(environmentFields(environment), environmentDefaults);
}

TEST_F(TextureFormatState, TextureDefaultsTakeTheRequestedFormat) {
  // A signed 64-bit element holds both the format index -1 and the other fields without wrapping.
  auto fields = [](const CTextureSettings& t) {
    return std::vector<std::int64_t>{t.magnifyFilter, t.reduceFilter, t.mipMapping,     t.perspectiveCorrect,
                                     t.colorKey,      t.alphaBlend,   t.force256,       t.autoManagement,
                                     t.pixelFormatIndex, t.changed};
  };
  // At load no format is known.
  g_requestedTextureFormat = 4;
  // Construction leaves the index at -1 even though 4 is already requested; only the later
  // SetDefaults call reads the global and turns the index into 4.
  CTextureSettings texture;
  EXPECT_EQ(fields(texture), (std::vector<std::int64_t>{2, 6, 1, 1, 1, 1, 0, 1, -1, 0}));
  texture.reduceFilter = 2;
  texture.mipMapping = 0;
  texture.alphaBlend = 0;
  texture.force256 = 1;
  texture.changed = 1;
  texture.SetDefaults();
  EXPECT_EQ(fields(texture), (std::vector<std::int64_t>{2, 6, 1, 1, 1, 1, 0, 1, 4, 0}));
}

TEST(RenderSettings, ApplySetsTheRenderStatesInOrder) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(CRenderSettings&);
    // What the device claims it can do. The second case offers antialiasing while the setting
    // stays off, so the state sent must still be 0.
    DWORD rasterCaps;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"defaults", [](CRenderSettings&) {}, 0,
       {{'R', D3DRENDERSTATE_ZENABLE, 1}, {'R', D3DRENDERSTATE_ZWRITEENABLE, 1},
        {'R', D3DRENDERSTATE_SPECULARENABLE, 1}, {'R', D3DRENDERSTATE_DITHERENABLE, 1},
        {'R', D3DRENDERSTATE_ANTIALIAS, 0}, {'R', D3DRENDERSTATE_SHADEMODE, 2}, {'R', D3DRENDERSTATE_FILLMODE, 3}}},
      {"everything off, flat wireframe",
       [](CRenderSettings& r) {
         r.zBuffer = r.specular = r.dither = 0;
         r.shadeMode = 1;
         r.fillMode = 2;
       },
       D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT,
       {{'R', D3DRENDERSTATE_ZENABLE, 0}, {'R', D3DRENDERSTATE_ZWRITEENABLE, 0},
        {'R', D3DRENDERSTATE_SPECULARENABLE, 0}, {'R', D3DRENDERSTATE_DITHERENABLE, 0},
        {'R', D3DRENDERSTATE_ANTIALIAS, 0}, {'R', D3DRENDERSTATE_SHADEMODE, 1}, {'R', D3DRENDERSTATE_FILLMODE, 2}}},
      {"Z enable is a boolean, Z write the field", [](CRenderSettings& r) { r.zBuffer = 5; }, 0,
       {{'R', D3DRENDERSTATE_ZENABLE, 1}, {'R', D3DRENDERSTATE_ZWRITEENABLE, 5},
        {'R', D3DRENDERSTATE_SPECULARENABLE, 1}, {'R', D3DRENDERSTATE_DITHERENABLE, 1},
        {'R', D3DRENDERSTATE_ANTIALIAS, 0}, {'R', D3DRENDERSTATE_SHADEMODE, 2}, {'R', D3DRENDERSTATE_FILLMODE, 3}}},
  };
  for (const Case& c : cases) {
    CRenderSettings render;
    c.change(render);
    // A new device for each case starts with an empty call list, so the comparison below sees this
    // Apply alone.
    StateRecordingDevice device;
    device.rasterCaps = c.rasterCaps;
    const CD3DResult result = render.Apply(&device);
    EXPECT_EQ(result.code, 0) << c.what;
    EXPECT_EQ(result.text, "") << c.what;
    EXPECT_EQ(device.calls, c.calls) << c.what;
  }
}

TEST(RenderSettings, AntialiasTakesTheDevicesBestMode) {
  // Pairs of device capabilities and expected antialias state. With both sorting bits present the
  // sort-dependent mode 1 wins over 2; with neither, the state is 0 although the setting asks for
  // antialiasing.
  const std::pair<DWORD, DWORD> cases[] = {
      {D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT, 1},
      {D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT, 2},
      {D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT | D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT, 1},
      {D3DPRASTERCAPS_ZTEST, 0},
  };
  for (auto [caps, mode] : cases) {
    CRenderSettings render;
    render.antialias = 1;
    StateRecordingDevice device;
    device.rasterCaps = caps;
    ASSERT_EQ(render.Apply(&device).code, 0);
    // Must be fatal: the next line indexes the list, and a shorter one would be read past its end.
    ASSERT_EQ(device.calls.size(), 7u);
    // Index 4 is the fifth call, after Z enable, Z write, specular and dither. Reordering the
    // states in Apply would move it.
    EXPECT_EQ(device.calls[4], (Call{'R', D3DRENDERSTATE_ANTIALIAS, mode})) << std::hex << caps;
  }
}

TEST(RenderSettings, ApplyStopsAtTheFirstFailureWithItsCause) {
  struct Case {
    // Counted from 1, in the order Apply sends the states: 1 is Z enable, 5 is antialias and 7 is
    // fill mode, the last one.
    size_t failAt;
    HRESULT code;
    const char* text;
  };
  const Case cases[] = {
      {1, DDERR_INVALIDPARAMS, "CAUSE: One or more of the parameters passed to the callback function are incorrect.\n"},
      {5, MakeDxResult(2081), "CAUSE: D3D reports CONFLICTINGRENDERSTATE\n"},
      {7, DDERR_SURFACELOST,
       "CAUSE: Access to this surface is being refused because the surface is gone.\n The DIRECTDRAWSURFACE object "
       "representing this surface should have Restore called on it.\n"},
  };
  for (const Case& c : cases) {
    CRenderSettings render;
    StateRecordingDevice device;
    device.failAt = c.failAt;
    device.failCode = c.code;
    const CD3DResult result = render.Apply(&device);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
    // The refused call is recorded too, so failing at 5 leaves five entries, and the two remaining
    // states are never sent.
    EXPECT_EQ(device.calls.size(), c.failAt);
  }
}

TEST_F(TextureFormatState, TextureApplySetsStatesAndChoosesTheFormat) {
  CTextureSettings texture;
  // These three values differ from the defaults 1, 2 and 6, so the recorded calls prove that the
  // fields were read.
  texture.perspectiveCorrect = 0;
  texture.magnifyFilter = 1;
  texture.reduceFilter = 3;
  texture.force256 = 1;
  texture.pixelFormatIndex = 2;
  g_textureFormatCount = 5;
  StateRecordingDevice device;
  const CD3DResult result = texture.Apply(&device);
  EXPECT_EQ(result.code, 0);
  // Exactly three calls reach the device. The format choice and the 256 flag are not device
  // states; they are passed on through the globals checked next.
  EXPECT_EQ(device.calls, (std::vector<Call>{{'R', D3DRENDERSTATE_TEXTUREPERSPECTIVE, 0},
                                             {'R', D3DRENDERSTATE_TEXTUREMAG, 1},
                                             {'R', D3DRENDERSTATE_TEXTUREMIN, 3}}));
  EXPECT_EQ(g_currentTextureFormat, 2);
  EXPECT_EQ(g_requestedTextureFormat, 2);
  EXPECT_EQ(g_force256, 1);

  struct Case {
    const char* what;
    // The number of known formats, the index the record asks for, and the format in use before
    // Apply.
    std::int32_t count, index, currentBefore;
    // Expected afterwards in both the current and the requested global. Index 9 of 5 formats is
    // clamped to 4, while -1 is passed through as it is.
    std::int32_t current;
  };
  const Case cases[] = {
      {"index inside the table", 5, 4, 1, 4},
      {"index past the table: the last", 5, 9, 1, 4},
      {"no index yet", 5, -1, 1, -1},
      {"empty table keeps the current format", 0, 3, 1, 1},
  };
  for (const Case& c : cases) {
    g_textureFormatCount = c.count;
    g_currentTextureFormat = c.currentBefore;
    // No case expects 7, so the check below fails unless Apply writes the requested format. With
    // an empty table it takes the kept current format: 7 becomes 1.
    g_requestedTextureFormat = 7;
    texture.pixelFormatIndex = c.index;
    // The first Apply left the global at 1, so reading 0 afterwards shows that the flag is cleared
    // as well as set.
    texture.force256 = 0;
    StateRecordingDevice any;
    texture.Apply(&any);
    EXPECT_EQ(g_currentTextureFormat, c.current) << c.what;
    EXPECT_EQ(g_requestedTextureFormat, c.current) << c.what;
    EXPECT_EQ(g_force256, 0) << c.what;
  }

  // A failing state stops the states; the format is chosen all the same.
  g_textureFormatCount = 3;
  texture.pixelFormatIndex = 1;
  StateRecordingDevice failing;
  // The second texture state is the magnify filter; the reduce filter that would follow is not
  // sent, which leaves two calls.
  failing.failAt = 2;
  failing.failCode = MakeDxResult(2082);
  const CD3DResult failed = texture.Apply(&failing);
  EXPECT_EQ(failed.code, MakeDxResult(2082));
  EXPECT_EQ(failed.text, "CAUSE: D3D reports UNSUPPORTEDTEXTUREFILTER\n");
  EXPECT_EQ(failing.calls.size(), 2u);
  EXPECT_EQ(g_currentTextureFormat, 1);
}

TEST(EnvironmentSettings, ApplySetsFogAndAmbientWithRedAndBlueExchanged) {
  struct Case {
    const char* what;
    void (*change)(CEnvironmentSettings&);
    // With fog off, two things are still sent besides the ambient light: the disabled flag and a
    // fog mode of none, whatever fogMode holds. Colour, density, start and end are left out.
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"fog off", [](CEnvironmentSettings&) {},
       {{'R', D3DRENDERSTATE_FOGENABLE, 0}, {'L', D3DLIGHTSTATE_FOGMODE, D3DFOG_NONE},
        {'L', D3DLIGHTSTATE_AMBIENT, 0x282828}}},
      {"fog on",
       [](CEnvironmentSettings& e) {
         e.fogEnable = 1;
         e.fogColor = 0x0000FF;  // red
         // The outer bytes trade places and the middle one stays: 0x102030 is sent as 0x302010.
         // The default 0x282828 reads the same both ways and could not show this.
         e.ambientColor = 0x102030;
         e.fogMode = 1;
         // Start, end and density get distinct values, so sending one in another's place would be
         // noticed. Density goes out first, before start and end.
         e.fogStart = 2.5f;
         e.fogEnd = 50.0f;
         e.fogDensity = 0.25f;
       },
       {{'R', D3DRENDERSTATE_FOGENABLE, 1}, {'R', D3DRENDERSTATE_FOGCOLOR, 0xFF0000},
        {'L', D3DLIGHTSTATE_FOGMODE, 1}, {'L', D3DLIGHTSTATE_FOGDENSITY, Bits(0.25f)},
        {'L', D3DLIGHTSTATE_FOGSTART, Bits(2.5f)}, {'L', D3DLIGHTSTATE_FOGEND, Bits(50.0f)},
        {'L', D3DLIGHTSTATE_AMBIENT, 0x302010}}},
      {"ambient disabled is black",
       [](CEnvironmentSettings& e) {
         // The ambient state is still sent, as 0. Skipping it would leave the device with its
         // previous ambient light.
         e.ambientEnable = 0;
         e.ambientColor = 0xFFFFFF;
       },
       {{'R', D3DRENDERSTATE_FOGENABLE, 0}, {'L', D3DLIGHTSTATE_FOGMODE, D3DFOG_NONE},
        {'L', D3DLIGHTSTATE_AMBIENT, 0}}},
  };
  for (const Case& c : cases) {
    CEnvironmentSettings environment;
    c.change(environment);
    StateRecordingDevice device;
    EXPECT_EQ(environment.Apply(&device).code, 0) << c.what;
    EXPECT_EQ(device.calls, c.calls) << c.what;
  }

  CEnvironmentSettings environment;
  environment.fogEnable = 1;
  StateRecordingDevice failing;
  // With fog on, the third call is the fog mode, the first light state after two render states.
  // The device counts both kinds together, and Apply stops for a light state as it does for a
  // render state.
  failing.failAt = 3;
  failing.failCode = MakeDxResult(750);
  const CD3DResult failed = environment.Apply(&failing);
  EXPECT_EQ(failed.code, MakeDxResult(750));
  EXPECT_EQ(failed.text, "CAUSE: D3D reports LIGHT_SET_FAILED\n");
  EXPECT_EQ(failing.calls.size(), 3u);
}

// Without a display the sheet cannot be shown.
TEST(RenderOptions, SheetCallsWithoutADisplayAnswerActionNotSupported) {
  ID3DRender render;
  // Clearing the module-wide error first ensures that the code and text read below come from this
  // call.
  g_renderLastError = CD3DResult(0);
  EXPECT_EQ(render.CallSetup(), kRenderNotSupported);
  EXPECT_EQ(g_renderLastError.code, kRenderNotSupported);
  EXPECT_STREQ(render.GetLastErrorText(), "CAUSE: Action not supported\n");
  // Both sheet calls leave the same text, so without this reset the second check could pass on the
  // first call's error.
  g_renderLastError = CD3DResult(0);
  EXPECT_EQ(render.CallProperties(), kRenderNotSupported);
  EXPECT_STREQ(render.GetLastErrorText(), "CAUSE: Action not supported\n");
  // The error is global, so it is cleared again for tests that run later in the same process.
  g_renderLastError = CD3DResult(0);
}

}  // namespace
