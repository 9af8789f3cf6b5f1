// The Direct3D 6 Immediate Mode subset of the graphics layer: the Direct3D object, devices
// rendering into 16-bit 5:6:5 and 32-bit X8R8G8B8 surfaces, viewports, lights, materials
// and textures. Transform, lighting, fog, clip codes and extents follow the DirectX 6 rules
// and run on the CPU; rasterizing is software OpenGL. Values are the DirectX 6 ones.
#pragma once

#include "gfx/ddraw.h"

constexpr GUID IID_IDirect3D3 = {0xBB223240, 0xE72B, 0x11D0, {0xA9, 0xB4, 0x00, 0xAA, 0x00, 0xC0, 0x99, 0x3E}};
constexpr GUID IID_IDirect3DDevice2 = {0x93281501, 0x8CF8, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
constexpr GUID IID_IDirect3DDevice3 = {0xB0AB3B60, 0x33D7, 0x11D1, {0xA9, 0x81, 0x00, 0xC0, 0x4F, 0xD7, 0xB1, 0x74}};
constexpr GUID IID_IDirect3DTexture2 = {0x93281502, 0x8CF8, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
// Device identifiers: the software rasterizer and the hardware abstraction layer.
constexpr GUID IID_IDirect3DRGBDevice = {0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
constexpr GUID IID_IDirect3DHALDevice = {0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
constexpr GUID IID_IDirect3DMMXDevice = {0x881949A1, 0xD6F3, 0x11D0, {0x89, 0xAB, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};

using D3DMATERIALHANDLE = DWORD;
using D3DTEXTUREHANDLE = DWORD;

struct D3DVECTOR {
  D3DVALUE x, y, z;
};
struct D3DCOLORVALUE {
  D3DVALUE r, g, b, a;
};
// Row-vector convention: a point p becomes p x M.
struct D3DMATRIX {
  D3DVALUE _11, _12, _13, _14;
  D3DVALUE _21, _22, _23, _24;
  D3DVALUE _31, _32, _33, _34;
  D3DVALUE _41, _42, _43, _44;
};
static_assert(sizeof(D3DMATRIX) == 64);
struct D3DRECT {
  LONG x1, y1, x2, y2;
};

// Light description (size field 80).
struct D3DLIGHT2 {
  DWORD dwSize;
  DWORD dltType;  // D3DLIGHT_POINT, _SPOT, _DIRECTIONAL
  D3DCOLORVALUE dcvColor;
  D3DVECTOR dvPosition;
  D3DVECTOR dvDirection;
  D3DVALUE dvRange;
  D3DVALUE dvFalloff;
  D3DVALUE dvAttenuation0;
  D3DVALUE dvAttenuation1;
  D3DVALUE dvAttenuation2;
  D3DVALUE dvTheta;  // full inner cone angle, radians
  D3DVALUE dvPhi;    // full outer cone angle, radians
  DWORD dwFlags;     // D3DLIGHT_ACTIVE, D3DLIGHT_NO_SPECULAR
};
static_assert(sizeof(D3DLIGHT2) == 80);

// Viewport: a screen rectangle and the clip volume mapped onto it (size field 44).
// Visible points satisfy ClipX <= x/w <= ClipX + ClipWidth, ClipY - ClipHeight <= y/w <= ClipY,
// MinZ <= z/w <= MaxZ; ClipY is the top.
struct D3DVIEWPORT2 {
  DWORD dwSize;
  DWORD dwX;
  DWORD dwY;
  DWORD dwWidth;
  DWORD dwHeight;
  D3DVALUE dvClipX;
  D3DVALUE dvClipY;
  D3DVALUE dvClipWidth;
  D3DVALUE dvClipHeight;
  D3DVALUE dvMinZ;
  D3DVALUE dvMaxZ;
};
static_assert(sizeof(D3DVIEWPORT2) == 44);

// Material (size field 80).
struct D3DMATERIAL {
  DWORD dwSize;
  D3DCOLORVALUE dcvDiffuse;
  D3DCOLORVALUE dcvAmbient;
  D3DCOLORVALUE dcvSpecular;
  D3DCOLORVALUE dcvEmissive;
  D3DVALUE dvPower;
  D3DTEXTUREHANDLE hTexture;
  DWORD dwRampSize;
};
static_assert(sizeof(D3DMATERIAL) == 80);

struct D3DTRANSFORMCAPS {
  DWORD dwSize;
  DWORD dwCaps;
};
struct D3DLIGHTINGCAPS {
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwLightingModel;
  DWORD dwNumLights;
};
struct D3DPRIMCAPS {
  DWORD dwSize;
  DWORD dwMiscCaps;
  DWORD dwRasterCaps;
  DWORD dwZCmpCaps;
  DWORD dwSrcBlendCaps;
  DWORD dwDestBlendCaps;
  DWORD dwAlphaCmpCaps;
  DWORD dwShadeCaps;
  DWORD dwTextureCaps;
  DWORD dwTextureFilterCaps;
  DWORD dwTextureBlendCaps;
  DWORD dwTextureAddressCaps;
  DWORD dwStippleWidth;
  DWORD dwStippleHeight;
};
static_assert(sizeof(D3DPRIMCAPS) == 56);

// Device description (size field 252).
struct D3DDEVICEDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dcmColorModel;  // 0 for no hardware; D3DCOLOR_RGB
  DWORD dwDevCaps;
  D3DTRANSFORMCAPS dtcTransformCaps;
  BOOL bClipping;
  D3DLIGHTINGCAPS dlcLightingCaps;
  D3DPRIMCAPS dpcLineCaps;
  D3DPRIMCAPS dpcTriCaps;
  DWORD dwDeviceRenderBitDepth;   // DDBD_* flags
  DWORD dwDeviceZBufferBitDepth;  // DDBD_* flags
  DWORD dwMaxBufferSize;
  DWORD dwMaxVertexCount;
  DWORD dwMinTextureWidth;
  DWORD dwMinTextureHeight;
  DWORD dwMaxTextureWidth;
  DWORD dwMaxTextureHeight;
  DWORD dwMinStippleWidth;
  DWORD dwMaxStippleWidth;
  DWORD dwMinStippleHeight;
  DWORD dwMaxStippleHeight;
  DWORD dwMaxTextureRepeat;
  DWORD dwMaxTextureAspectRatio;
  DWORD dwMaxAnisotropy;
  D3DVALUE dvGuardBandLeft;
  D3DVALUE dvGuardBandTop;
  D3DVALUE dvGuardBandRight;
  D3DVALUE dvGuardBandBottom;
  D3DVALUE dvExtentsAdjust;
  DWORD dwStencilCaps;
  DWORD dwFVFCaps;
  DWORD dwTextureOpCaps;
  WORD wMaxTextureBlendStages;
  WORD wMaxSimultaneousTextures;
};
static_assert(sizeof(D3DDEVICEDESC) == 252);

// Clip status: the union of clip codes and the screen extents of what was drawn.
struct D3DCLIPSTATUS {
  DWORD dwFlags;  // D3DCLIPSTATUS_STATUS, _EXTENTS2, _EXTENTS3
  DWORD dwStatus;
  D3DVALUE minx, maxx;
  D3DVALUE miny, maxy;
  D3DVALUE minz, maxz;
};
static_assert(sizeof(D3DCLIPSTATUS) == 32);

// Homogeneous output of TransformVertices: clip code and clip-space position.
struct D3DHVERTEX {
  DWORD dwFlags;
  D3DVALUE hx, hy, hz;
};

// Pre-transformed, lit vertex (format D3DFVF_TLVERTEX, 32 bytes).
struct D3DTLVERTEX {
  D3DVALUE sx, sy, sz, rhw;
  D3DCOLOR color;
  D3DCOLOR specular;
  D3DVALUE tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32);

struct D3DTRANSFORMDATA {
  DWORD dwSize;
  void* lpIn;       // positions (three floats) every dwInSize bytes
  DWORD dwInSize;
  void* lpOut;      // sx, sy, sz, rhw every dwOutSize bytes
  DWORD dwOutSize;
  D3DHVERTEX* lpHOut;  // optional
  DWORD dwClip;
  DWORD dwClipIntersection;
  DWORD dwClipUnion;
  D3DRECT drExtent;
};

enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTRANSFORMSTATE_WORLD = 1,
  D3DTRANSFORMSTATE_VIEW = 2,
  D3DTRANSFORMSTATE_PROJECTION = 3,
};

enum D3DLIGHTSTATETYPE : DWORD {
  D3DLIGHTSTATE_MATERIAL = 1,
  D3DLIGHTSTATE_AMBIENT = 2,
  D3DLIGHTSTATE_COLORMODEL = 3,
  D3DLIGHTSTATE_FOGMODE = 4,
  D3DLIGHTSTATE_FOGSTART = 5,  // float bits
  D3DLIGHTSTATE_FOGEND = 6,    // float bits
  D3DLIGHTSTATE_FOGDENSITY = 7,  // float bits
  D3DLIGHTSTATE_COLORVERTEX = 8,
};

// Render states; the ones the device applies are marked, the others are kept and read back.
enum D3DRENDERSTATETYPE : DWORD {
  D3DRENDERSTATE_TEXTUREHANDLE = 1,
  D3DRENDERSTATE_ANTIALIAS = 2,
  D3DRENDERSTATE_TEXTUREADDRESS = 3,
  D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
  D3DRENDERSTATE_WRAPU = 5,
  D3DRENDERSTATE_WRAPV = 6,
  D3DRENDERSTATE_ZENABLE = 7,            // applied
  D3DRENDERSTATE_FILLMODE = 8,           // applied
  D3DRENDERSTATE_SHADEMODE = 9,          // applied
  D3DRENDERSTATE_ZWRITEENABLE = 14,      // applied
  D3DRENDERSTATE_ALPHATESTENABLE = 15,   // applied
  D3DRENDERSTATE_TEXTUREMAG = 17,        // applied
  D3DRENDERSTATE_TEXTUREMIN = 18,        // applied
  D3DRENDERSTATE_SRCBLEND = 19,          // applied
  D3DRENDERSTATE_DESTBLEND = 20,         // applied
  D3DRENDERSTATE_TEXTUREMAPBLEND = 21,   // applied (MODULATE sets stage 0's colour operation)
  D3DRENDERSTATE_CULLMODE = 22,          // applied
  D3DRENDERSTATE_ZFUNC = 23,             // applied
  D3DRENDERSTATE_ALPHAREF = 24,          // applied
  D3DRENDERSTATE_ALPHAFUNC = 25,         // applied
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,  // applied
  D3DRENDERSTATE_FOGENABLE = 28,         // applied
  D3DRENDERSTATE_SPECULARENABLE = 29,    // applied
  D3DRENDERSTATE_FOGCOLOR = 34,          // applied
  D3DRENDERSTATE_FOGTABLEMODE = 35,
  D3DRENDERSTATE_TEXTUREADDRESSU = 44,
  D3DRENDERSTATE_TEXTUREADDRESSV = 45,
  D3DRENDERSTATE_STENCILENABLE = 52,
  D3DRENDERSTATE_WRAP0 = 128,
};
// Render states are numbered below this bound.
constexpr DWORD D3D_RENDERSTATE_COUNT = 256;

enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESS = 12,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
};
constexpr DWORD D3D_TEXTURESTAGESTATE_COUNT = 32;
constexpr DWORD D3D_TEXTURESTAGE_COUNT = 8;

// Texture stage operations and arguments.
constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;

constexpr DWORD D3DTBLEND_DECAL = 1;
constexpr DWORD D3DTBLEND_MODULATE = 2;
constexpr DWORD D3DTBLEND_MODULATEALPHA = 4;

constexpr DWORD D3DFILTER_NEAREST = 1;
constexpr DWORD D3DFILTER_LINEAR = 2;
constexpr DWORD D3DFILTER_MIPNEAREST = 3;
constexpr DWORD D3DFILTER_MIPLINEAR = 4;
constexpr DWORD D3DFILTER_LINEARMIPNEAREST = 5;
constexpr DWORD D3DFILTER_LINEARMIPLINEAR = 6;

constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCCOLOR = 3;
constexpr DWORD D3DBLEND_INVSRCCOLOR = 4;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DBLEND_DESTALPHA = 7;
constexpr DWORD D3DBLEND_INVDESTALPHA = 8;
constexpr DWORD D3DBLEND_DESTCOLOR = 9;
constexpr DWORD D3DBLEND_INVDESTCOLOR = 10;

constexpr DWORD D3DCMP_NEVER = 1;
constexpr DWORD D3DCMP_LESS = 2;
constexpr DWORD D3DCMP_EQUAL = 3;
constexpr DWORD D3DCMP_LESSEQUAL = 4;
constexpr DWORD D3DCMP_GREATER = 5;
constexpr DWORD D3DCMP_NOTEQUAL = 6;
constexpr DWORD D3DCMP_GREATEREQUAL = 7;
constexpr DWORD D3DCMP_ALWAYS = 8;

constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;

constexpr DWORD D3DFILL_POINT = 1;
constexpr DWORD D3DFILL_WIREFRAME = 2;
constexpr DWORD D3DFILL_SOLID = 3;

constexpr DWORD D3DSHADE_FLAT = 1;
constexpr DWORD D3DSHADE_GOURAUD = 2;

constexpr DWORD D3DFOG_NONE = 0;
constexpr DWORD D3DFOG_EXP = 1;
constexpr DWORD D3DFOG_EXP2 = 2;
constexpr DWORD D3DFOG_LINEAR = 3;

constexpr DWORD D3DCOLOR_MONO = 1;
constexpr DWORD D3DCOLOR_RGB = 2;

constexpr DWORD D3DLIGHT_POINT = 1;
constexpr DWORD D3DLIGHT_SPOT = 2;
constexpr DWORD D3DLIGHT_DIRECTIONAL = 3;
constexpr DWORD D3DLIGHT_ACTIVE = 0x1;
constexpr DWORD D3DLIGHT_NO_SPECULAR = 0x2;
// The largest range: the float with bits 0x5F7FFFFF (about 1.8446743e19).
constexpr D3DVALUE D3DLIGHT_RANGE_MAX = 1.8446742974197924e19f;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x2;
constexpr DWORD D3DFVF_XYZRHW = 0x4;
constexpr DWORD D3DFVF_POSITION_MASK = 0xE;
constexpr DWORD D3DFVF_NORMAL = 0x10;
constexpr DWORD D3DFVF_DIFFUSE = 0x40;
constexpr DWORD D3DFVF_SPECULAR = 0x80;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 0x1C4

// Draw flags.
constexpr DWORD D3DDP_WAIT = 0x1;
constexpr DWORD D3DDP_DONOTCLIP = 0x4;
constexpr DWORD D3DDP_DONOTUPDATEEXTENTS = 0x8;
constexpr DWORD D3DDP_DONOTLIGHT = 0x10;

// Clip codes, clip status flags, transform flags.
constexpr DWORD D3DCLIP_LEFT = 0x1;
constexpr DWORD D3DCLIP_RIGHT = 0x2;
constexpr DWORD D3DCLIP_TOP = 0x4;
constexpr DWORD D3DCLIP_BOTTOM = 0x8;
constexpr DWORD D3DCLIP_FRONT = 0x10;
constexpr DWORD D3DCLIP_BACK = 0x20;
constexpr DWORD D3DCLIPSTATUS_STATUS = 0x1;
constexpr DWORD D3DCLIPSTATUS_EXTENTS2 = 0x2;
constexpr DWORD D3DCLIPSTATUS_EXTENTS3 = 0x4;
constexpr DWORD D3DTRANSFORM_CLIPPED = 0x1;
constexpr DWORD D3DTRANSFORM_UNCLIPPED = 0x2;

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;

constexpr DWORD D3DNEXT_NEXT = 0x1;
constexpr DWORD D3DNEXT_HEAD = 0x2;
constexpr DWORD D3DNEXT_TAIL = 0x4;

// Device description flags and capabilities.
constexpr DWORD D3DDD_COLORMODEL = 0x1;
constexpr DWORD D3DDD_DEVCAPS = 0x2;
constexpr DWORD D3DDD_TRANSFORMCAPS = 0x4;
constexpr DWORD D3DDD_LIGHTINGCAPS = 0x8;
constexpr DWORD D3DDD_BCLIPPING = 0x10;
constexpr DWORD D3DDD_LINECAPS = 0x20;
constexpr DWORD D3DDD_TRICAPS = 0x40;
constexpr DWORD D3DDD_DEVICERENDERBITDEPTH = 0x80;
constexpr DWORD D3DDD_DEVICEZBUFFERBITDEPTH = 0x100;
constexpr DWORD D3DDD_MAXBUFFERSIZE = 0x200;
constexpr DWORD D3DDD_MAXVERTEXCOUNT = 0x400;
constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x10;
constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x80;
constexpr DWORD D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT = 0x400;
constexpr DWORD D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT = 0x800;

constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;

class IDirect3DDevice3;

// Only the key under which a texture hands out its handle (see IDirect3DTexture2::GetHandle).
class IDirect3DDevice2 : public IUnknown {};

class IDirect3DLight : public IUnknown {
 public:
  // DDERR_INVALIDPARAMS for an unknown light type.
  virtual HRESULT SetLight(D3DLIGHT2* light) = 0;
  virtual HRESULT GetLight(D3DLIGHT2* light) = 0;
};

class IDirect3DMaterial3 : public IUnknown {
 public:
  virtual HRESULT SetMaterial(D3DMATERIAL* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL* material) = 0;
  // The handle under which the device finds this material (never 0).
  virtual HRESULT GetHandle(IDirect3DDevice3* device, D3DMATERIALHANDLE* out) = 0;
};

// The texture side of a surface (QueryInterface IID_IDirect3DTexture2 on the surface).
class IDirect3DTexture2 : public IUnknown {
 public:
  // The handle under which materials name this texture; handles start at 2.
  virtual HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* out) = 0;
  // Copies the pixels (and palette) of a texture of the same size and format.
  virtual HRESULT Load(IDirect3DTexture2* source) = 0;
};

class IDirect3DViewport3 : public IUnknown {
 public:
  virtual HRESULT SetViewport2(D3DVIEWPORT2* viewport) = 0;
  virtual HRESULT GetViewport2(D3DVIEWPORT2* viewport) = 0;
  virtual HRESULT AddLight(IDirect3DLight* light) = 0;
  virtual HRESULT DeleteLight(IDirect3DLight* light) = 0;
  // The light after reference (D3DNEXT_NEXT), the first or the last; DDERR_NOTFOUND at the end.
  virtual HRESULT NextLight(IDirect3DLight* reference, IDirect3DLight** out, DWORD flags) = 0;
  virtual HRESULT SetBackground(D3DMATERIALHANDLE material) = 0;
  // Clears rectangles of the render target: colour from the background material (its
  // diffuse colour, or its texture stretched over the viewport) and Z to 1.
  virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags) = 0;
  virtual HRESULT Clear2(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) = 0;
  // Positions through world, view and projection to the screen, with clip codes;
  // offscreen receives the AND of all clip codes (non-zero: nothing visible).
  virtual HRESULT TransformVertices(DWORD count, D3DTRANSFORMDATA* data, DWORD flags, DWORD* offscreen) = 0;
};

using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                                            D3DDEVICEDESC* emulation, void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

class IDirect3D3;

class IDirect3DDevice3 : public IUnknown {
 public:
  virtual HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) = 0;
  virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
  virtual HRESULT GetRenderTarget(IDirectDrawSurface4** out) = 0;
  virtual HRESULT GetDirect3D(IDirect3D3** out) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) = 0;
  virtual HRESULT AddViewport(IDirect3DViewport3* viewport) = 0;
  virtual HRESULT DeleteViewport(IDirect3DViewport3* viewport) = 0;
  virtual HRESULT SetCurrentViewport(IDirect3DViewport3* viewport) = 0;
  virtual HRESULT GetCurrentViewport(IDirect3DViewport3** out) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetLightState(D3DLIGHTSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture2* texture) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetClipStatus(D3DCLIPSTATUS* status) = 0;
  virtual HRESULT GetClipStatus(D3DCLIPSTATUS* status) = 0;
  // Draws count vertices of the given format (any D3DFVF_XYZ or D3DFVF_XYZRHW layout).
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD flags) = 0;
  // DDERR_INVALIDPARAMS when an index reaches past vertexCount.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD vertexCount,
                                       WORD* indices, DWORD indexCount, DWORD flags) = 0;
};

class IDirect3D3 : public IUnknown {
 public:
  virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) = 0;
  virtual HRESULT CreateLight(IDirect3DLight** out, IUnknown* outer) = 0;
  virtual HRESULT CreateMaterial(IDirect3DMaterial3** out, IUnknown* outer) = 0;
  virtual HRESULT CreateViewport(IDirect3DViewport3** out, IUnknown* outer) = 0;
  virtual HRESULT EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
  // A device of the given kind drawing into target (a 16- or 32-bit surface with
  // DDSCAPS_3DDEVICE); its attached Z-buffer, if any, gives the depth.
  virtual HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** out,
                               IUnknown* outer) = 0;
  virtual HRESULT EvictManagedTextures() = 0;
};
