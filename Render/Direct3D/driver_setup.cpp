// Building the records from the graphics layer: a driver's capabilities, display modes and
// Direct3D devices, read through DirectX objects that are released before Create returns.
#include <new>

#include "Render/Direct3D/d3d_result.h"
#include "Render/Direct3D/driver_records.h"
#include "platform/app_identity.h"
#include "gfx/offscreen_windows.h"
#include "platform/message_box.h"
#include "vxq/render.h"

namespace {


// Travels as DirectX's void* context into the two callbacks below. The added field counts the
// records one enumeration handed to the driver, so that the loader can compare it with the length
// of the driver's list afterwards.
struct EnumContext {
  std::uint32_t added = 0;
  CDriverInfo* driver = nullptr;
};

HRESULT AddModeCallback(DDSURFACEDESC2* reported, void* context) {
  auto* enumeration = static_cast<EnumContext*>(context);
  if (!enumeration || !enumeration->driver) return DDENUMRET_OK;
  // A description of another layout cannot be read: the rest of the list is not trusted.
  if (!reported || reported->dwSize != DDSURFACEDESC2_SIZE) return DDENUMRET_CANCEL;
  auto* mode = new (std::nothrow) CModeInfo;
  // Running out of memory drops this one mode and goes on with the next. It is not counted either,
  // so the loader's comparison still holds.
  if (!mode) return DDENUMRET_OK;
  mode->desc = *reported;
  enumeration->driver->AddMode(mode);
  ++enumeration->added;
  return DDENUMRET_OK;
}

HRESULT AddDeviceCallback(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                          D3DDEVICEDESC* emulation, void* context) {
  auto* enumeration = static_cast<EnumContext*>(context);
  if (!enumeration || !enumeration->driver) return D3DENUMRET_OK;
  auto* device = new (std::nothrow) CDeviceInfo;
  if (!device) return D3DENUMRET_OK;
  // A device whose record cannot be built is deleted here, because it has not been handed to the
  // driver yet; the enumeration then goes on.
  if (FAILED(device->Create(guid, description, name, hardware, emulation))) {
    delete device;
    return D3DENUMRET_OK;
  }
  enumeration->driver->AddDevice(device);
  ++enumeration->added;
  return D3DENUMRET_OK;
}

// The box of a failed set-up step: the framework's standard box.
void ShowSetupFailure(const char* text) {
  ShowMessageBox(nullptr, text, ApplicationTitle(), MB_OK | MB_ICONEXCLAMATION);
}

// The DirectX interfaces of one driver, released together.
struct DriverInterfaces {
  IDirectDraw* first = nullptr;
  IDirectDraw4* directDraw = nullptr;
  IDirect3D3* direct3D = nullptr;

  DriverInterfaces() = default;
  DriverInterfaces(const DriverInterfaces&) = delete;
  DriverInterfaces& operator=(const DriverInterfaces&) = delete;
  // Runs on every return from Create after the interfaces object is made, so a failed step needs
  // no release of its own. Pointers start null, and an interface that was not obtained is skipped.
  ~DriverInterfaces() {
    if (direct3D) direct3D->Release();
    if (first) first->Release();
    if (directDraw) directDraw->Release();
  }
};

}  // namespace

// Fills the record in steps: id and names, interfaces, capabilities, modes, devices. Each step
// needs the one before it, and kDriverValid is set only after the last, so a failure part way
// leaves it unset by this call.
HRESULT CDriverInfo::Create(const GUID* id, const char* nameText, const char* descriptionText) {
  if (IsValid()) return S_OK;
  if (id)
    guid = *id;
  else
    flags |= kDriverPrimary;
  name = nameText ? nameText : "UNKNOWN";
  description = descriptionText ? descriptionText : "UNKNOWN";

  DriverInterfaces interfaces;
  const HRESULT created = DirectDrawCreate(GetGuid(), &interfaces.first, nullptr);
  if (FAILED(created)) return created;
  // DirectDrawCreate hands out only the first interface version. A runtime that cannot give
  // IDirectDraw4 here, or IDirect3D3 next, is reported as too old.
  if (FAILED(interfaces.first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&interfaces.directDraw))) ||
      !interfaces.directDraw)
    return kRenderOldDirectX;
  if (FAILED(interfaces.directDraw->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&interfaces.direct3D))) ||
      !interfaces.direct3D)
    return kRenderOldDirectX;

  hardwareCaps = DDCAPS{};
  // GetCaps reads dwSize to learn the structure's layout, so it has to be set after the clearing
  // and before the call.
  hardwareCaps.dwSize = sizeof(DDCAPS);
  emulationCaps = DDCAPS{};
  emulationCaps.dwSize = sizeof(DDCAPS);
  const HRESULT caps = interfaces.directDraw->GetCaps(&hardwareCaps, &emulationCaps);
  if (FAILED(caps)) {
    const std::string cause = CD3DResult::Caused(caps).text;
    ShowMessageBox(GetForegroundWindow(), cause.empty() ? "GetCaps failed" : "GetCaps failed\n" + cause,
                   ApplicationTitle() + " ERROR", MB_OK | MB_ICONWARNING);
    return kRenderGenericError;
  }

  // List and flag are reset together. With the flag still set LoadModes would return at once; with
  // 3 old modes left and 10 added, its count of 10 would not match the list's 13.
  modes.Clear();
  flags &= ~kDriverModesLoaded;
  const HRESULT modesLoaded = LoadModes(interfaces.directDraw);
  if (FAILED(modesLoaded)) {
    ShowSetupFailure("LoadModes failed");
    return modesLoaded;
  }
  devices.Clear();
  flags &= ~kDriverDevicesLoaded;
  const HRESULT devicesLoaded = LoadDevices(interfaces.direct3D);
  if (FAILED(devicesLoaded)) {
    ShowSetupFailure("LoadDevices failed");
    return devicesLoaded;
  }
  flags |= kDriverValid;
  return S_OK;
}

HRESULT CDriverInfo::LoadModes(IDirectDraw4* directDraw) {
  if (flags & kDriverModesLoaded) return S_OK;
  if (!directDraw) return kRenderInvalidParameters;
  // The context can live on the stack because the callbacks run before EnumDisplayModes returns.
  EnumContext context;
  context.driver = this;
  const HRESULT enumerated = directDraw->EnumDisplayModes(0, nullptr, &context, AddModeCallback);
  if (FAILED(enumerated)) return enumerated;
  if (context.added == 0 || context.added != modes.count) return kRenderGenericError;
  flags |= kDriverModesLoaded;
  return S_OK;
}

HRESULT CDriverInfo::LoadDevices(IDirect3D3* direct3D) {
  if (flags & kDriverDevicesLoaded) return S_OK;
  if (!direct3D) return kRenderInvalidParameters;
  EnumContext context;
  context.driver = this;
  const HRESULT enumerated = direct3D->EnumDevices(AddDeviceCallback, &context);
  if (FAILED(enumerated)) return enumerated;
  // As with the modes, finding nothing is a failure: a driver needs at least one device record,
  // and the list must hold exactly what this enumeration added.
  if (context.added == 0 || context.added != devices.count) return kRenderGenericError;
  flags |= kDriverDevicesLoaded;
  return S_OK;
}
