// Mesa is opened when the first device is made, not when the layer is loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gfx/gl_api.h"
#include "gfx_fixture.h"

namespace {

using gfx_test::Ref;

bool OsMesaMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libOSMesa") != std::string::npos) return true;
  return false;
}

// What went wrong on the way to the first device, or "" when Mesa came with it and not
// before: the DirectDraw object and the render target need no OpenGL.
std::string FirstDeviceFault() {
  gfx::SetWorld(gfx::DefaultWorld());
  Ref<IDirectDraw4> dd;
  gfx_test::CreateDirectDraw(dd);
  Ref<IDirect3D3> d3d;
  if (!dd.get() || dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(d3d.out())) != S_OK)
    return "no Direct3D object";
  const DDPIXELFORMAT format = gfx::RgbFormat(32);
  Ref<IDirectDrawSurface4> target;
  if (gfx_test::CreatePlainSurface(dd.get(), 8, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY,
                                   &format, target) != DD_OK)
    return "no render target";
  if (OsMesaMapped()) return "libOSMesa is mapped before the first device";
  Ref<IDirect3DDevice3> device;
  if (d3d->CreateDevice(IID_IDirect3DRGBDevice, target.get(), device.out(), nullptr) != D3D_OK) return "no device";
  if (!OsMesaMapped()) return "libOSMesa is not mapped after the first device";
  return "";
}

// The other tests of this program make devices, so the check runs in a process of its own.
TEST(OsMesaLoadingDeathTest, MesaIsMappedFromTheFirstDeviceOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string fault = FirstDeviceFault();
        std::fputs(fault.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(fault.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A library that is not there, or lacks a function, leaves the table empty and says what
// was missing.
TEST(OsMesaLoadingTest, ResolvingNamesWhatIsMissing) {
  const struct {
    const char* library;
    const char* missing;
  } cases[] = {
      {"libvxq-absent.so.8", "libvxq-absent.so.8"},
      {"libz.so.1", "libz.so.1 lacks OSMesaCreateContextExt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    gfx::GlApi api;
    std::string missing;
    EXPECT_FALSE(gfx::ResolveGlApi(c.library, &api, &missing));
    EXPECT_NE(missing.find(c.missing), std::string::npos) << missing;
    EXPECT_EQ(api.OSMesaCreateContextExt, nullptr);
    EXPECT_EQ(api.Disable, nullptr);
  }
}

}  // namespace
