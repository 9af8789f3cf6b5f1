// The render interface that the program and a render plug-in (.dlr) share: the render
// object IRender, the descriptors that hand it over, the optional shadow interface, and
// the types that cross it. The program calls these operations only through their tables,
// so their order is part of the interface.
#pragma once

#include <cstdint>

#include "platform/gdi_types.h"
#include "platform/win_types.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"
#include "vxq/frect.h"
#include "vxq/matrix.h"
#include "vxq/scene_records.h"  // color, CBox and the records the operations take

// Results of the operations that return long: 0 for success, a DirectX code passed
// through, or one of the system's own codes, each the 32-bit code sign-extended, so
// every failure is below 0.
constexpr long RenderStatus(std::uint32_t code) { return static_cast<std::int32_t>(code); }
// "Generic Error"
constexpr long kRenderGenericError = RenderStatus(0x88762711u);
// "Invalid Parameters passed into function"
constexpr long kRenderInvalidParameters = RenderStatus(0x88762712u);
// "Programmer error, called function without proper initialization"
constexpr long kRenderNotInitialized = RenderStatus(0x88762713u);
// "Out of Memory"
constexpr long kRenderOutOfMemory = RenderStatus(0x88762714u);
// "Object not found"
constexpr long kRenderObjectNotFound = RenderStatus(0x88762715u);
// "Action not supported"
constexpr long kRenderNotSupported = RenderStatus(0x88762716u);
// "Old version of DirectX"
constexpr long kRenderOldDirectX = RenderStatus(0x88762717u);
// "Programmer's checking": the failing code has written its own text, which the result
// carries instead of a cause.
constexpr long kRenderOwnError = RenderStatus(0x8876FFFFu);

// A Direct3D render-state number (D3DRENDERSTATETYPE), passed through to the device
// unchanged.
enum TRenderState : std::uint32_t {};
static_assert(sizeof(TRenderState) == 4);

#pragma pack(push, 1)
// One vertex of a terrain strip.
struct TERRAIN_Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(TERRAIN_Vertex) == 32);

// A triangle strip of `count` vertices.
struct TERRAIN_Strip {
  TERRAIN_Vertex* vertices;
  std::int32_t count;
};
static_assert(sizeof(TERRAIN_Strip) == sizeof(void*) + 4);

// The box around a strip: minimum x, y, z, then maximum x, y, z (the layout of CBox).
struct TERRAIN_StripBox {
  float minX, minY, minZ;
  float maxX, maxY, maxZ;
};
static_assert(sizeof(TERRAIN_StripBox) == 24);
#pragma pack(pop)

// Draws one strip (the vertices are valid only during the call); returns nonzero on success.
using TERRAIN_StripCallback = int (*)(const TERRAIN_Strip* strip);
// Whether a strip's box can be seen; nonzero when it can.
using TERRAIN_BoxCallback = int (*)(const TERRAIN_StripBox* box);

// The render object. It is a bus stream (operations 1 to 5 are those of BusStream) and
// continues the stream's table with the operations below, in this order. A group is the
// port index of the host; counts and indices are u16. The bodies here are what a plug-in
// gets for an operation it does not override: nothing, 0, or kRenderNotSupported.
class IRender : public BusStream {
 public:
  IRender() = default;
  // Copies the bus manager pointer and nothing else.
  IRender(const IRender& other) : BusStream() { manager = other.manager; }
  IRender& operator=(const IRender& other) {
    manager = other.manager;
    return *this;
  }

  int init(const char* name, HWND owner) override = 0;
  int close() override = 0;
  int systemMessage(MSG* msg) override = 0;
  int onMessage() override = 0;
  int onCycle() override = 0;
  // Makes the device on the view window (or full screen on the main window's display).
  virtual long Create(HWND mainWindow, HWND viewWindow, int fullscreen, std::uint32_t width, std::uint32_t height,
                      std::uint32_t bitsPerPixel) = 0;
  virtual void Destroy() {}
  // Makes the scene content of a group from its table, ending the old content first.
  virtual long InitGroup(int /*group*/, CDskTbl* /*table*/) { return kRenderNotSupported; }
  virtual void FiniGroup(int /*group*/) {}
  virtual long InitTransforms(int /*group*/) { return kRenderNotSupported; }
  virtual long SetViewTransform(int /*group*/, matrix* /*view*/) { return kRenderNotSupported; }
  virtual long SetWorldTransform(int /*group*/, matrix* /*world*/) { return kRenderNotSupported; }
  virtual long SetProjTransform(int /*group*/, matrix* /*projection*/) { return kRenderNotSupported; }
  // Field of view in radians.
  virtual long SetProjTransform(int /*group*/, float /*fieldOfView*/, double /*nearPlane*/, double /*farPlane*/) {
    return kRenderNotSupported;
  }
  virtual long InitLights(int /*group*/, light* /*records*/, std::uint16_t /*count*/) { return kRenderNotSupported; }
  virtual long UpdateLight(int /*group*/, light* /*record*/, std::uint16_t /*index*/) { return kRenderNotSupported; }
  virtual void FiniLights(int /*group*/) {}
  virtual long SetAmbientColor(color /*ambient*/) { return kRenderNotSupported; }
  virtual long InitMaterials(int /*group*/, CMtl* /*records*/, std::uint16_t /*count*/) { return kRenderNotSupported; }
  virtual long UpdateMaterial(int /*group*/, CMtl* /*records*/, std::uint16_t /*index*/) {
    return kRenderNotSupported;
  }
  virtual void FiniMaterials(int /*group*/) {}
  virtual long SetCurrentMaterial(int /*group*/, std::uint16_t /*material*/) { return kRenderNotSupported; }
  virtual long SetMaterialFrame(int /*group*/, int /*frame*/, std::uint16_t /*material*/) {
    return kRenderNotSupported;
  }
  virtual long InitMeshes(int /*group*/, object* /*records*/, std::uint16_t /*count*/) { return kRenderNotSupported; }
  virtual long UpdateMesh(int /*group*/, object* /*record*/, std::uint16_t /*index*/) { return kRenderNotSupported; }
  virtual void FiniMeshes(int /*group*/) {}
  virtual long InitViewports(int /*group*/, CFRect* /*rects*/, std::uint16_t /*count*/) {
    return kRenderNotSupported;
  }
  virtual long UpdateViewport(int /*group*/, CFRect* /*rect*/, std::uint16_t /*index*/) {
    return kRenderNotSupported;
  }
  virtual void FiniViewports(int /*group*/) {}
  virtual long SetBackground(int /*group*/, std::uint16_t /*material*/) { return kRenderNotSupported; }
  virtual long ClearCurrentViewport(int /*target*/, int /*zbuffer*/) { return kRenderNotSupported; }
  virtual long SetCurrentViewport(int /*group*/, std::uint16_t /*viewport*/) { return kRenderNotSupported; }
  virtual long GetCurrentViewport(CRect* /*out*/) { return kRenderNotSupported; }
  virtual long IsBoxInView(CBox* /*box*/, int* /*inView*/) { return kRenderNotSupported; }
  virtual long BeginRender() { return kRenderNotSupported; }
  virtual long EndRender() { return kRenderNotSupported; }
  virtual long RenderMesh(int /*group*/, std::uint16_t /*mesh*/) { return kRenderNotSupported; }
  virtual long SetRenderState(TRenderState /*state*/, std::uint32_t /*value*/) { return kRenderNotSupported; }
  virtual long Restore() { return 0; }
  virtual long Blit() { return kRenderNotSupported; }
  virtual long ClearRender() { return kRenderNotSupported; }
  virtual long SetRenderDefaults() { return kRenderNotSupported; }
  virtual long SetPalette(color* /*entries*/) { return kRenderNotSupported; }
  virtual long SetPalette(PALETTEENTRY* /*entries*/) { return kRenderNotSupported; }
  virtual long RealizePalette() { return kRenderNotSupported; }
  virtual long GetZValue(CPoint* /*point*/, std::uint32_t* /*value*/) { return kRenderNotSupported; }
  virtual long FlipToGDI(int /*toGdi*/) { return kRenderNotSupported; }
  virtual long FlipToFullscreen(int /*fullscreen*/) { return kRenderNotSupported; }
  virtual long GetModeInfo(std::uint32_t& /*width*/, std::uint32_t& /*height*/, std::uint32_t& /*bitsPerPixel*/) {
    return kRenderNotSupported;
  }
  virtual long GetFullModeInfo(std::uint32_t& /*width*/, std::uint32_t& /*height*/,
                               std::uint32_t& /*bitsPerPixel*/) {
    return kRenderNotSupported;
  }
  virtual int GetOrder() { return 0; }
  virtual int IsValid() { return 0; }
  virtual int IsFullscreen() { return 0; }
  virtual int IsPalettized() { return 0; }
  virtual long OnMove() { return 0; }
  virtual long OnResize() { return 0; }
  virtual long GetDC(HDC& /*out*/) { return kRenderNotSupported; }
  virtual void ReleaseDC() {}
  virtual long CallProperties() { return kRenderNotSupported; }
  virtual long CallSetup() { return kRenderNotSupported; }
  virtual TERRAIN_StripCallback GetDrawStripCallback() { return nullptr; }
  virtual TERRAIN_BoxCallback GetBoxInViewCallback() { return nullptr; }
  // The text that explains the last operation's outcome (empty after a success); valid
  // while the library is loaded, changed by the next operation.
  virtual const char* GetLastErrorText() = 0;
};

// The descriptor a render plug-in hands out: the engine's name, a description, its
// version (major in the high byte, minor in the low byte) and its single render object.
class IRenderDesc {
 public:
  virtual const char* GetRenderName() = 0;
  virtual const char* GetRenderDescription() = 0;
  virtual std::uint16_t GetRenderVersion() = 0;
  virtual IRender* GetRender() = 0;

 protected:
  ~IRenderDesc() = default;
};

// The optional shadow interface of a render plug-in. The host calls slots 0 and 2 to 5,
// and only when the plug-in's second descriptor reports a version above 0x100.
class IRender2 {
 public:
  // 1 when shadows are drawn.
  virtual int GetShadowMode() = 0;
  // Called by nobody.
  virtual void ReservedSlot1() = 0;
  // Once for each drawn mesh node that casts a shadow.
  virtual void AddShadowCaster(int group, std::uint16_t object, double farPlane) = 0;
  // After all nodes of a frame; 0 for success.
  virtual long DoShadow() = 0;
  // Screen position of the full-screen display; the host uses x and y.
  virtual void GetFullscreenOrigin(long& x, long& y, long& third) = 0;
  // The full-screen device text from the host's settings, before IRender::Create.
  virtual void SetDevice(const char* device) = 0;
  // Called by nobody.
  virtual void ReservedSlot6() = 0;

 protected:
  ~IRender2() = default;
};

// The second descriptor: as IRenderDesc, handing out the shadow interface.
class IRenderDesc2 {
 public:
  virtual const char* GetRenderName() = 0;
  virtual const char* GetRenderDescription() = 0;
  virtual std::uint16_t GetRenderVersion() = 0;
  virtual IRender2* GetRender() = 0;

 protected:
  ~IRenderDesc2() = default;
};

// The exports of a render plug-in, looked up by name; they return static descriptors.
using GetRenderDescFunction = IRenderDesc* (*)();
inline constexpr char kGetRenderDescExport[] = "GetRenderDesc";
using GetRenderDesc2Function = IRenderDesc2* (*)();
inline constexpr char kGetRenderDesc2Export[] = "GetRenderDesc2";
