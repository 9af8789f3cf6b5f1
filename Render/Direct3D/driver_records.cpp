/*
 * Interprets the descriptions that DirectDraw and Direct3D reported and compares the records made
 * from them. A mode's width, height and depth are read only where the description marks them as
 * present, and otherwise count as 0. Modes and devices meet in IsCompatible, which turns the
 * mode's depth into a flag and tests it against the depths the device can render. A record's valid
 * bit decides whether a GUID lookup may match it.
 */
#include "Render/Direct3D/driver_records.h"

#include "vxq/render.h"

DWORD BitDepthToDDBD(DWORD bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    // A depth of 15, for example, has no flag of its own and ends here.
    default: return 0;
  }
}

bool IsPalettizedFormat(const DDPIXELFORMAT* format) {
  constexpr DWORD kPaletteIndexed = DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                                    DDPF_PALETTEINDEXED8;
  return format && (format->dwFlags & kPaletteIndexed) != 0;
}

// --- CModeInfo ---------------------------------------------------------------------------

DWORD CModeInfo::GetWidth() const { return (desc.dwFlags & DDSD_WIDTH) ? desc.dwWidth : 0; }

DWORD CModeInfo::GetHeight() const { return (desc.dwFlags & DDSD_HEIGHT) ? desc.dwHeight : 0; }

DWORD CModeInfo::GetBitDepth() const {
  // The nested format must be flagged and have the expected size before its bit count is believed.
  const bool described = (desc.dwFlags & DDSD_PIXELFORMAT) && desc.ddpfPixelFormat.dwSize == sizeof(DDPIXELFORMAT);
  return described ? desc.ddpfPixelFormat.dwRGBBitCount : 0;
}

bool CModeInfo::IsCompatible(const CDeviceInfo* device) const {
  if (!device) return false;
  // Only one description is consulted: depths that a hardware device lists for emulation alone do
  // not count.
  const D3DDEVICEDESC& description = device->IsHardware() ? device->hardwareDesc : device->emulationDesc;
  // A 16-bit mode gives DDBD_16, which passes against DDBD_16 | DDBD_32 and fails against DDBD_32
  // alone. An unknown depth gives 0 and fails against every mask.
  return (description.dwDeviceRenderBitDepth & BitDepthToDDBD(GetBitDepth())) != 0;
}

bool CModeInfo::Matches(DWORD width, DWORD height, DWORD bitsPerPixel) const {
  return desc.dwSize == DDSURFACEDESC2_SIZE && GetWidth() == width && GetHeight() == height &&
         GetBitDepth() == bitsPerPixel;
}

bool CModeInfo::IsSameMode(const CModeInfo* other) const {
  // Only this record's description size is checked; values missing in `other` are compared as 0.
  return other && Matches(other->GetWidth(), other->GetHeight(), other->GetBitDepth());
}

HRESULT CModeInfo::GetInfo(DWORD& width, DWORD& height, DWORD& bitsPerPixel, DWORD& refreshRate) const {
  constexpr DWORD kNeeded = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  // Stricter than the getters: one missing value rejects the whole description, and the outputs
  // are then left unwritten.
  if (desc.dwSize != DDSURFACEDESC2_SIZE || (desc.dwFlags & kNeeded) != kNeeded ||
      desc.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT))
    return E_FAIL;
  width = desc.dwWidth;
  height = desc.dwHeight;
  bitsPerPixel = desc.ddpfPixelFormat.dwRGBBitCount;
  // The records keep no rate: 0 asks for the display's default.
  refreshRate = 0;
  return S_OK;
}

// --- CDeviceInfo -------------------------------------------------------------------------

CDeviceInfo::CDeviceInfo() {
  // DirectX structures carry their own size. Create replaces the whole structure, size included,
  // when it is given a description.
  hardwareDesc.dwSize = sizeof(D3DDEVICEDESC);
  emulationDesc.dwSize = sizeof(D3DDEVICEDESC);
}

// The valid bit matters because a record that was never set up holds an all-zero GUID, which must
// not match.
bool CDeviceInfo::HasGuid(const GUID* other) const { return other && (flags & kDeviceValid) && guid == *other; }

// Without a hardware description the colour model stays 0, so the device counts as emulated.
bool CDeviceInfo::IsHardware() const { return hardwareDesc.dcmColorModel != 0; }

HRESULT CDeviceInfo::Create(const GUID* id, const char* descriptionText, const char* nameText,
                            const D3DDEVICEDESC* hardware, const D3DDEVICEDESC* emulation) {
  if (!id) return kRenderInvalidParameters;
  guid = *id;
  description = descriptionText ? descriptionText : "UNKNOWN";
  name = nameText ? nameText : "UNKNOWN";
  // A description that is not given stays zeroed and so lists no render depths.
  if (hardware) hardwareDesc = *hardware;
  if (emulation) emulationDesc = *emulation;
  flags |= kDeviceValid;
  return S_OK;
}

// --- CDriverInfo -------------------------------------------------------------------------

CDriverInfo::CDriverInfo() {
  // DirectDraw expects the size to be filled in before it writes capabilities into the structure.
  hardwareCaps.dwSize = sizeof(DDCAPS);
  emulationCaps.dwSize = sizeof(DDCAPS);
}

// The pointer refers into this record, so it must not be used after the record is deleted.
GUID* CDriverInfo::GetGuid() { return IsPrimary() ? nullptr : &guid; }

bool CDriverInfo::HasGuid(const GUID* other) const {
  // An invalid record does not match a null GUID either, even if it is marked as primary.
  if (!IsValid()) return false;
  return other ? guid == *other : IsPrimary();
}

void CDriverInfo::Destroy() {
  // Clear leaves an empty list behind, so an explicit Destroy followed by the destructor frees
  // nothing twice.
  devices.Clear();
  modes.Clear();
  name.clear();
  // clear alone may keep the buffer allocated; this asks for it to be released.
  name.shrink_to_fit();
  description.clear();
  description.shrink_to_fit();
  // The lists are gone, so they no longer count as loaded.
  flags &= ~(kDriverValid | kDriverModesLoaded | kDriverDevicesLoaded);
  // Only this record's own links are reset. Neighbours still point here, so Destroy does not take
  // the record out of a list; RecordList::Clear therefore reads `next` before deleting.
  prev = next = nullptr;
}
