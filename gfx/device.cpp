/*
 * Implements IDirect3DDevice3 on top of fixed-function OpenGL, rendering for a DirectDraw surface
 * whose pixel memory is handed to the GL context. The Set calls mostly just record state; Draw
 * then turns the caller's vertices into GlVertex records on the CPU, binds the target, translates
 * the recorded states and issues the GL call. Transform, lighting and vertex fog are therefore
 * done before OpenGL sees a vertex, and OpenGL is left with rasterizing, texturing and blending.
 * BindTarget has to succeed before GL work, and targetStale_ remembers that the surface's pixels
 * still have to be copied into the context before something is drawn over them. Draws need a
 * BeginScene and a current viewport, while ClearRects needs neither.
 */
#include "gfx/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/direct_draw.h"
#include "gfx/gl_api.h"
#include "gfx/vertex_workers.h"

namespace gfx {
namespace {

// Byte offsets of the fields inside one vertex of the caller's buffer, as ParseFvf derives them.
// The position is at offset 0 in both layouts, so it has no field here.
struct VertexLayout {
  bool transformed = false;  // D3DFVF_XYZRHW
  DWORD stride = 0;
  // An offset of -1 means the vertex lacks that field, and ProcessVertexPart then substitutes a
  // default.
  int normal = -1, diffuse = -1, specular = -1, texture = -1;
};

// Walks the fields in the fixed order of a flexible vertex, adding up their sizes. D3DFVF_XYZ with
// a normal and one texture set gives normal 12, texture 24, stride 32; D3DFVF_XYZRHW with diffuse,
// specular and one set gives diffuse 16, specular 20, texture 24, stride 32. The layout has to
// arrive default-initialized, because absent fields are not written, and after a false return it
// may be half filled.
bool ParseFvf(DWORD fvf, VertexLayout* layout) {
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return false;
  const DWORD textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (textures > 8) return false;
  layout->transformed = position == D3DFVF_XYZRHW;
  DWORD offset = layout->transformed ? 16 : 12;
  // A vertex already in screen space is not lit here, so a normal combined with D3DFVF_XYZRHW is
  // refused as a format.
  if (fvf & D3DFVF_NORMAL) {
    if (layout->transformed) return false;
    layout->normal = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & 0x20) offset += 4;  // D3DFVF_RESERVED1: a word of the lit-vertex layout
  if (fvf & D3DFVF_DIFFUSE) {
    layout->diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout->specular = static_cast<int>(offset);
    offset += 4;
  }
  // Only the first texture coordinate set is located. The others still count in the stride at two
  // floats each, or the next vertex would be read from the wrong place.
  if (textures) layout->texture = static_cast<int>(offset);
  layout->stride = offset + textures * 8;
  return true;
}

// Copying the bytes out avoids alignment and aliasing trouble, since the caller's vertices are an
// untyped byte buffer with any start address.
template <class T>
T Read(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Light states are stored as DWORDs even where they carry a float, so the bits are reinterpreted
// and not converted: 0x3F800000 becomes 1.0.
float FloatOf(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Splits a packed ARGB colour into floats from 0 to 1. For example 0x80FF0000 gives r = 1, g = b =
// 0 and a = 128 / 255, about 0.502.
D3DCOLORVALUE ColorValueOf(D3DCOLOR c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

bool KnownPrimitive(D3DPRIMITIVETYPE type) { return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN; }

// The fallback 0 equals GL_POINTS, so it can't serve as an error value; Draw calls KnownPrimitive
// first to keep unknown types out.
GLenum PrimitiveOf(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
  }
  return 0;
}

// D3DCMP_NEVER..ALWAYS (1..8) and GL_NEVER..GL_ALWAYS run in the same order.
GLenum CompareOf(DWORD cmp) { return cmp >= 1 && cmp <= 8 ? GL_NEVER + (cmp - 1) : GL_ALWAYS; }

// Both D3DBLEND_ONE and values without a case of their own end as GL_ONE. The source values 12 and
// 13, which set both factors at once, are taken out by ApplyStates before it calls this.
GLenum BlendOf(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;  // D3DBLEND_SRCALPHASAT
    default: return GL_ONE;
  }
}

GLint WrapOf(DWORD address) {
  switch (address) {
    case 2: return GL_MIRRORED_REPEAT;  // D3DTADDRESS_MIRROR
    case 3: return GL_CLAMP_TO_EDGE;    // D3DTADDRESS_CLAMP
    case 4: return GL_CLAMP_TO_BORDER;  // D3DTADDRESS_BORDER
    default: return GL_REPEAT;          // D3DTADDRESS_WRAP
  }
}

// Direct3D packs the filter within a level and the choice between levels into one value. For a
// texture with a single level the second half is dropped: D3DFILTER_LINEARMIPLINEAR becomes plain
// GL_LINEAR, and D3DFILTER_MIPLINEAR, which is nearest within a level, becomes GL_NEAREST.
GLint MinFilterOf(DWORD filter, bool hasLevels) {
  switch (filter) {
    case D3DFILTER_LINEAR: return GL_LINEAR;
    case D3DFILTER_MIPNEAREST: return hasLevels ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    case D3DFILTER_MIPLINEAR: return hasLevels ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
    case D3DFILTER_LINEARMIPNEAREST: return hasLevels ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    case D3DFILTER_LINEARMIPLINEAR: return hasLevels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    default: return GL_NEAREST;
  }
}

// Magnification has no mip levels to choose from, so what counts is only whether the filter is
// linear within a level.
GLint MagFilterOf(DWORD filter) {
  return filter == D3DFILTER_LINEAR || filter == D3DFILTER_LINEARMIPNEAREST || filter == D3DFILTER_LINEARMIPLINEAR
             ? GL_LINEAR
             : GL_NEAREST;
}

// The low four bits select the source. D3DTA_CURRENT and D3DTA_DIFFUSE both end at the primary
// colour, which agrees for stage 0: no earlier stage exists there, so the current colour is the
// diffuse one.
GLint ArgumentOf(DWORD argument) {
  switch (argument & 0xF) {
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case 3: return GL_CONSTANT;  // D3DTA_TFACTOR
    default: return GL_PRIMARY_COLOR;
  }
}

// One texture-combiner stage (colour or alpha) from a D3DTOP operation and its arguments.
void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum source0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
  const GLenum source1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
  switch (op) {
    // GL_REPLACE reads source 0 alone, so whichever argument is selected goes into that slot and
    // source 1 may keep an old value.
    case D3DTOP_SELECTARG1:
      gl().TexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      gl().TexEnvi(GL_TEXTURE_ENV, source0, ArgumentOf(arg1));
      break;
    case D3DTOP_SELECTARG2:
      gl().TexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      gl().TexEnvi(GL_TEXTURE_ENV, source0, ArgumentOf(arg2));
      break;
    // A disabled operation passes the interpolated vertex colour through. For colour this isn't
    // reached from a draw, because Draw turns texturing off when stage 0's colour operation is
    // disabled; for alpha it is.
    case D3DTOP_DISABLE:
      gl().TexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      gl().TexEnvi(GL_TEXTURE_ENV, source0, GL_PRIMARY_COLOR);
      break;
    // D3DTOP_MODULATE and the operations without a case above multiply the two arguments.
    default:
      gl().TexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
      gl().TexEnvi(GL_TEXTURE_ENV, source0, ArgumentOf(arg1));
      gl().TexEnvi(GL_TEXTURE_ENV, source1, ArgumentOf(arg2));
      break;
  }
}

// What the vertices of one draw go through, the same for every piece of them, and what
// each worker found in the pieces it took.
struct VertexJob {
  // Borrowed pointers: the caller's vertices, the device's glVertices_, the current viewport and
  // the device's lighting_. They have to stay valid and unmoved until the last piece is done.
  const std::uint8_t* in = nullptr;
  GlVertex* out = nullptr;
  VertexLayout layout;
  const D3DVIEWPORT2* viewport = nullptr;
  const LightingSetup* lighting = nullptr;
  // Products for row vectors. toClip leads to Direct3D clip space, which the clip codes and
  // extents use, while toGl goes one step further to the position given to OpenGL.
  D3DMATRIX worldView, toClip, toGl, normals;
  float surfaceW = 0, surfaceH = 0;
  // lit implies an untransformed vertex with a normal, and vertexFog implies that fog is enabled.
  // ProcessVertices sets them so, and the loop reads the normal without a further test.
  bool fogEnabled = false, updateExtents = false, lit = false, vertexFog = false;
  DWORD fogMode = 0;
  float fogStart = 0, fogEnd = 0, fogDensity = 0;
  // Starts as the neutral element for merging: no codes, and an inverted box that any real point
  // replaces. A worker that got no vertex therefore leaves the merged extents unchanged.
  struct Found {
    DWORD codes = 0;
    bool behindCamera = false;
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  };
  // Each worker writes only to its own slot, so the pieces need no lock; ProcessVertices merges
  // the slots after the run.
  std::array<Found, kMaxVertexWorkers> found;
};

// Transforms, lights and fogs the vertices [begin, end) of a job into OpenGL's form, with
// their clip codes and screen extents, added to what the worker found before.
void ProcessVertexPart(void* context, size_t begin, size_t end, int worker) {
  // The job is read through a const reference, as it is shared by all workers. The slot picked by
  // the worker number is the one part of it that is written here.
  const VertexJob& job = *static_cast<const VertexJob*>(context);
  VertexJob::Found& found = static_cast<VertexJob*>(context)->found[static_cast<size_t>(worker)];
  const VertexLayout& layout = job.layout;
  const D3DVIEWPORT2& viewport = *job.viewport;
  const D3DMATRIX& toClip = job.toClip;
  const D3DMATRIX& toGl = job.toGl;
  const float left = static_cast<float>(viewport.dwX), top = static_cast<float>(viewport.dwY);
  const float right = left + static_cast<float>(viewport.dwWidth), bottom = top + static_cast<float>(viewport.dwHeight);
  // Results are gathered in locals and stored once at the end. The box starts from the slot's
  // earlier value, because one worker may take several pieces of the same job.
  float minX = found.minX, maxX = found.maxX, minY = found.minY, maxY = found.maxY;
  DWORD codes = 0;
  bool behindCamera = false;
  // Lighting goes by batches, which LightVertices takes four vertices at a time.
  constexpr size_t kLightBatch = 64;
  Vec3 cameraPoints[kLightBatch], unitNormals[kLightBatch];
  D3DCOLOR diffuse[kLightBatch], specular[kLightBatch];
  // Index i addresses the job's arrays, while i - batch addresses the small stack arrays. With
  // begin = 0 and end = 100 the batches are [0, 64) and [64, 100), and the second one uses slots 0
  // to 35.
  for (size_t batch = begin; batch < end; batch += kLightBatch) {
    const size_t batchEnd = std::min(end, batch + kLightBatch);
    for (size_t i = batch; i < batchEnd; ++i) {
      const std::uint8_t* v = job.in + i * layout.stride;
      GlVertex& out = job.out[i];
      // Without a colour in the vertex, diffuse is opaque white, which leaves a modulated texture
      // unchanged, and specular is zero, which adds nothing. In a lit draw both are overwritten
      // after the batch is lit.
      out.diffuse = layout.diffuse >= 0 ? Read<D3DCOLOR>(v + layout.diffuse) : 0xFFFFFFFFu;
      out.specular = layout.specular >= 0 ? Read<D3DCOLOR>(v + layout.specular) : 0;
      out.u = layout.texture >= 0 ? Read<float>(v + layout.texture) : 0;
      out.v = layout.texture >= 0 ? Read<float>(v + layout.texture + 4) : 0;
      out.fog = 0;
      float sx, sy;
      if (layout.transformed) {
        sx = Read<float>(v);
        sy = Read<float>(v + 4);
        const float sz = Read<float>(v + 8);
        const float rhw = Read<float>(v + 12);
        // Written as a negated comparison so that NaN is caught together with zero and negative
        // values. The second test catches a tiny rhw whose reciprocal overflows to infinity.
        if (!(rhw > 0) || !std::isfinite(1 / rhw)) {
          // Outside every clip plane: no primitive that uses it is drawn.
          out.x = out.y = out.z = 0;
          // With x, y and z at 0 and w at -1, the clip condition -w <= x <= w reads 1 <= 0 <= -1,
          // which can't hold. Skipping the rest also keeps the vertex out of the extents.
          out.w = -1;
          continue;
        }
        // Screen coordinates are mapped to -1..1 and then multiplied by w, so OpenGL's own
        // division by w restores them while texture coordinates are still interpolated in
        // perspective. On a 640 x 480 target, the point (320, 0) becomes (0, 1) before the
        // multiplication. The y axis is flipped, and z goes from 0..1 to -1..1.
        const float w = 1 / rhw;
        out.x = (sx / job.surfaceW * 2 - 1) * w;
        out.y = (1 - sy / job.surfaceH * 2) * w;
        out.z = (sz * 2 - 1) * w;
        out.w = w;
        // For transformed vertices the fog factor comes in the specular alpha, where 255 means no
        // fog. The fog coordinate runs the other way, so 255 gives 0 and 0 gives 1.
        if (job.fogEnabled) out.fog = 1 - static_cast<float>(out.specular >> 24) / 255.0f;
      } else {
        const Vec3 p{Read<float>(v), Read<float>(v + 4), Read<float>(v + 8)};
        const float cx = p.x * toClip._11 + p.y * toClip._21 + p.z * toClip._31 + toClip._41;
        const float cy = p.x * toClip._12 + p.y * toClip._22 + p.z * toClip._32 + toClip._42;
        const float cz = p.x * toClip._13 + p.y * toClip._23 + p.z * toClip._33 + toClip._43;
        const float cw = p.x * toClip._14 + p.y * toClip._24 + p.z * toClip._34 + toClip._44;
        // Only x, y and z are computed with toGl, and w is shared with the clip position. The
        // viewport correction in toGl therefore has to leave w unchanged.
        out.x = p.x * toGl._11 + p.y * toGl._21 + p.z * toGl._31 + toGl._41;
        out.y = p.x * toGl._12 + p.y * toGl._22 + p.z * toGl._32 + toGl._42;
        out.z = p.x * toGl._13 + p.y * toGl._23 + p.z * toGl._33 + toGl._43;
        out.w = cw;
        // Codes are collected by OR over the vertices, so a set bit says that at least one vertex
        // raised it. Vertices given in screen space add none.
        codes |= ClipCode(cx, cy, cz, cw, viewport);
        if (job.lit || job.vertexFog) {
          const Vec3 camera = TransformPoint3(p, job.worldView);
          if (job.lit) {
            const Vec3 n = TransformVector3(Vec3{Read<float>(v + layout.normal), Read<float>(v + layout.normal + 4),
                                                 Read<float>(v + layout.normal + 8)},
                                            job.normals);
            // Filled before the continue statements below, because LightVertices reads each slot
            // of the batch, including those of vertices behind the camera.
            cameraPoints[i - batch] = camera;
            unitNormals[i - batch] = UnitVector(n);
          }
          if (job.vertexFog)
            out.fog = 1 - FogFactor(job.fogMode, job.fogStart, job.fogEnd, job.fogDensity, camera.z);
        }
        // Such a point has no meaningful screen position, since the division by w would mirror it
        // or blow up. It is only flagged, and ProcessVertices then widens the extents to the whole
        // viewport. NaN takes this path too.
        if (!(cw > 0)) {
          behindCamera = true;
          continue;
        }
        if (!job.updateExtents) continue;
        float sz;
        ClipToScreen(cx, cy, cz, cw, viewport, &sx, &sy, &sz);
      }
      if (job.updateExtents) {
        // Off-screen points count at the nearest viewport edge, so one vertex far outside can't
        // push the box past the visible area.
        sx = std::clamp(sx, left, right);
        sy = std::clamp(sy, top, bottom);
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
      }
    }
    if (!job.lit) continue;
    // Every vertex of a lit draw has its camera-space point and unit normal by now.
    LightVertices(cameraPoints, unitNormals, batchEnd - batch, *job.lighting, diffuse, specular);
    // Lighting results replace the colours copied from the vertex earlier, so this loop has to
    // come after the first one.
    for (size_t i = batch; i < batchEnd; ++i) {
      job.out[i].diffuse = diffuse[i - batch];
      job.out[i].specular = specular[i - batch];
    }
  }
  found.codes |= codes;
  found.behindCamera = found.behindCamera || behindCamera;
  found.minX = minX;
  found.maxX = maxX;
  found.minY = minY;
  found.maxY = maxY;
}

}  // namespace

// The context's colour depth follows the surface's pixel size, for example 2 bytes give 16 bits.
// Depth is 16 bits for a 16-bit Z-buffer, 24 for another one and 0 without one. The device holds a
// reference on both the Direct3D object and the target until its destructor runs.
DeviceImpl::DeviceImpl(Direct3DImpl& direct3D, const DeviceConfig& config, SurfaceImpl& target)
    : direct3D_(direct3D),
      config_(config),
      target_(target),
      gl_(target.Layout().bytesPerPixel * 8,
          target.ZBuffer() ? (target.ZBuffer()->GetShape().format.dwRGBBitCount == 16 ? 16 : 24) : 0),
      device2_(*this),
      world_(Identity()),
      view_(Identity()),
      projection_(Identity()) {
  // The other interface, IDirect3DDevice2, is answered by QueryInterface below.
  SetOwnIid(IID_IDirect3DDevice3);
  direct3D_.AddRef();
  target_.AddRef();
  target_.SetRenderingClient(this);
  SetDefaultStates();
  // Without a bound context none of the GL calls below can run, so the constructor stops before
  // glReady_ is assigned from the error check.
  if (!BindTarget()) return;
  for (StreamBuffers& stream : streams_) {
    gl().GenBuffers(1, &stream.vertices);
    gl().GenBuffers(1, &stream.indices);
  }
  // Direct3D takes the flat-shaded colour from a primitive's first vertex and OpenGL by default
  // from its last.
  gl().ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // The GL viewport covers the whole target and is not changed with the Direct3D viewport. That
  // one takes effect through the toGl matrix and the scissor rectangle.
  gl().Viewport(0, 0, static_cast<GLsizei>(target_.Width()), static_cast<GLsizei>(target_.Height()));
  // With linear fog from 0 to 1, OpenGL computes the factor (1 - coordinate) / (1 - 0). A vertex
  // fog value of 0 is thus clear and 1 is full fog colour, which is the scale ProcessVertexPart
  // writes.
  gl().Fogi(GL_FOG_MODE, GL_LINEAR);
  gl().Fogf(GL_FOG_START, 0.0f);
  gl().Fogf(GL_FOG_END, 1.0f);
  gl().Fogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
  gl().LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Stays on for clears and draws alike, so ScissorTo has to be called before each of them.
  // UploadTarget turns it off only between its push and pop.
  gl().Enable(GL_SCISSOR_TEST);
  glReady_ = gl().GetError() == GL_NO_ERROR;
}

DeviceImpl::~DeviceImpl() {
  // Deleting GL objects needs the context current. If binding fails, that part is skipped and the
  // COM references below are still given back.
  if (BindTarget()) {
    for (auto& [serial, texture] : textures_) gl().DeleteTextures(1, &texture.id);
    for (StreamBuffers& stream : streams_) {
      gl().DeleteBuffers(1, &stream.vertices);
      gl().DeleteBuffers(1, &stream.indices);
    }
    gl_.MarkPending();
    gl_.Finish();
  }
  // The back pointer is cleared before the reference is dropped, because an application may hold
  // the viewport longer than the device and would otherwise reach a destroyed object.
  for (ViewportImpl* viewport : viewports_) {
    viewport->SetDevice(nullptr);
    viewport->Release();
  }
  ReleaseAndClear(current_);
  if (texture_) texture_->Release();
  // The target may outlive the device too, so it has to lose its pointer to this object before the
  // reference goes.
  target_.SetRenderingClient(nullptr);
  target_.Release();
  direct3D_.Release();
}

void DeviceImpl::FinishRendering() { gl_.Finish(); }

// Makes the context current on the surface's memory; the pitch is passed in pixels, so 1280 bytes
// at 2 bytes per pixel give 640. A stale flag is only ever raised here, not lowered, so it
// survives repeated binds until the pixels are uploaded or a clear covers them.
bool DeviceImpl::BindTarget() {
  const int bpp = target_.Layout().bytesPerPixel;
  bool holdsPixels = false;
  if (!gl_.Bind(target_.Pixels(), static_cast<int>(target_.Width()), static_cast<int>(target_.Height()),
                target_.Pitch() / bpp, &holdsPixels))
    return false;
  if (!holdsPixels) targetStale_ = true;
  return true;
}

void DeviceImpl::BringInTarget() {
  if (targetStale_) UploadTarget();
}

void DeviceImpl::UploadTarget() {
  targetStale_ = false;
  const int bpp = target_.Layout().bytesPerPixel;
  // Every fragment operation off, so the pixels land as they are; the rows run top-down in
  // memory and bottom-up in OpenGL, hence the flipped zoom from the top edge.
  gl().PushAttrib(GL_ENABLE_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Pixel store settings are client state, which PushAttrib doesn't save, so they need their own
  // push. The two pops at the end come in reverse order and give the caller its draw state back.
  gl().PushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  gl().Disable(GL_SCISSOR_TEST);
  gl().Disable(GL_DEPTH_TEST);
  gl().Disable(GL_STENCIL_TEST);
  gl().Disable(GL_ALPHA_TEST);
  gl().Disable(GL_BLEND);
  gl().Disable(GL_COLOR_LOGIC_OP);
  gl().Disable(GL_DITHER);
  gl().Disable(GL_FOG);
  gl().Disable(GL_COLOR_SUM);
  gl().Disable(GL_TEXTURE_2D);
  gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl().DepthMask(GL_FALSE);
  // With an unpack buffer bound, DrawPixels would take the surface pointer for an offset into that
  // buffer.
  gl().BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row length is counted in pixels and tells OpenGL to skip the padding at the end of each row
  // when the pitch is wider than the picture.
  gl().PixelStorei(GL_UNPACK_ROW_LENGTH, target_.Pitch() / bpp);
  gl().PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  gl().PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  gl().PixelZoom(1.0f, -1.0f);
  // WindowPos places the raster position directly in window coordinates, unaffected by matrices
  // and clipping. Starting at the top edge with a vertical zoom of -1, the first row in memory
  // lands at the top and later rows go down.
  gl().WindowPos2i(0, static_cast<GLint>(target_.Height()));
  const GLsizei width = static_cast<GLsizei>(target_.Width());
  const GLsizei height = static_cast<GLsizei>(target_.Height());
  // Two-byte surfaces are read as 5-6-5 and all others as four bytes in blue, green, red, alpha
  // order.
  if (bpp == 2)
    gl().DrawPixels(width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, target_.Pixels());
  else
    gl().DrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, target_.Pixels());
  gl().PopClientAttrib();
  gl().PopAttrib();
  gl_.MarkPending();
}

// Fills the state tables before any draw and touches no GL state; ApplyStates translates the
// values later. It reads the target's Z-buffer, since depth testing starts enabled only if one is
// attached.
void DeviceImpl::SetDefaultStates() {
  auto& rs = renderStates_;
  rs[D3DRENDERSTATE_TEXTUREADDRESS] = 1;  // D3DTADDRESS_WRAP
  rs[D3DRENDERSTATE_TEXTUREADDRESSU] = 1;
  rs[D3DRENDERSTATE_TEXTUREADDRESSV] = 1;
  rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
  rs[D3DRENDERSTATE_ZENABLE] = target_.ZBuffer() ? 1 : 0;
  rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRENDERSTATE_ZWRITEENABLE] = 1;
  rs[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
  rs[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
  rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
  rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRENDERSTATE_SPECULARENABLE] = 1;
  rs[16] = 1;  // D3DRENDERSTATE_LASTPIXEL
  // Only stage 0 is active at the start. It multiplies texture colour by vertex colour and takes
  // alpha from the texture alone.
  for (DWORD stage = 0; stage < D3D_TEXTURESTAGE_COUNT; ++stage) {
    auto& s = stageStates_[stage];
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_TEXCOORDINDEX] = stage;
    s[D3DTSS_ADDRESS] = 1;
    s[D3DTSS_MAGFILTER] = 1;
    s[D3DTSS_MINFILTER] = 1;
    s[D3DTSS_MIPFILTER] = 1;
  }
  lightStates_[D3DLIGHTSTATE_COLORMODEL] = D3DCOLOR_RGB;
  lightStates_[D3DLIGHTSTATE_FOGMODE] = D3DFOG_NONE;
  const float one = 1.0f;
  // The fog parameters are floats kept as raw bits in a DWORD table. Assigning 1.0f directly would
  // convert it to the integer 1, which FloatOf would read back as a value near zero.
  std::memcpy(&lightStates_[D3DLIGHTSTATE_FOGEND], &one, sizeof one);
  std::memcpy(&lightStates_[D3DLIGHTSTATE_FOGDENSITY], &one, sizeof one);
  lightStates_[D3DLIGHTSTATE_COLORVERTEX] = 1;
}

// device2_ is a member of this object, so its lifetime is the device's own, and the reference is
// counted here. All other requests, and a null out pointer, go to the base class.
HRESULT DeviceImpl::QueryInterface(const GUID& iid, void** out) {
  if (out && iid == IID_IDirect3DDevice2) {
    AddRef();
    *out = static_cast<IDirect3DDevice2*>(&device2_);
    return S_OK;
  }
  return ComObject::QueryInterface(iid, out);
}

// Either pointer may be null. Both size fields are checked before anything is written, so a failed
// call leaves both structures untouched.
HRESULT DeviceImpl::GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) {
  if ((hardware && hardware->dwSize != sizeof(D3DDEVICEDESC)) ||
      (emulation && emulation->dwSize != sizeof(D3DDEVICEDESC)))
    return DDERR_INVALIDPARAMS;
  D3DDEVICEDESC hw{}, hel{};
  DescribeDevice(config_, &hw, &hel);
  if (hardware) *hardware = hw;
  if (emulation) *emulation = hel;
  return D3D_OK;
}

HRESULT DeviceImpl::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  // The loop variable is a copy, so a callback that writes to the format it receives doesn't alter
  // the source list. Cancelling ends the enumeration but still counts as success.
  for (DDPIXELFORMAT format : TextureFormats(direct3D_.DirectDraw().Driver()))
    if (callback(&format, context) == D3DENUMRET_CANCEL) break;
  return D3D_OK;
}

HRESULT DeviceImpl::GetRenderTarget(IDirectDrawSurface4** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = Referenced(static_cast<IDirectDrawSurface4*>(&target_));
  return D3D_OK;
}

HRESULT DeviceImpl::GetDirect3D(IDirect3D3** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = Referenced(static_cast<IDirect3D3*>(&direct3D_));
  return D3D_OK;
}

// The matrix is copied and nothing is multiplied yet. ProcessVertices combines the three at each
// draw, so the order of the calls doesn't matter and a change affects later draws only.
HRESULT DeviceImpl::SetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (type) {
    case D3DTRANSFORMSTATE_WORLD: world_ = *matrix; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: view_ = *matrix; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: projection_ = *matrix; return D3D_OK;
  }
  return DDERR_INVALIDPARAMS;
}

HRESULT DeviceImpl::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  if (!matrix) return DDERR_INVALIDPARAMS;
  switch (type) {
    case D3DTRANSFORMSTATE_WORLD: *matrix = world_; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *matrix = view_; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *matrix = projection_; return D3D_OK;
  }
  return DDERR_INVALIDPARAMS;
}

// Vectors are rows, so the transform applied first stands on the left. This is the same product
// that ProcessVertices builds as toClip.
D3DMATRIX DeviceImpl::WorldViewProjection() const { return Multiply(Multiply(world_, view_), projection_); }

// A viewport belongs to one device at a time, so one that already has a device, this one included,
// is refused. The list's reference lasts until DeleteViewport or the destructor.
HRESULT DeviceImpl::AddViewport(IDirect3DViewport3* viewportInterface) {
  auto* viewport = static_cast<ViewportImpl*>(viewportInterface);
  if (!viewport || viewport->Device()) return DDERR_INVALIDPARAMS;
  viewport->SetDevice(this);
  viewports_.push_back(Referenced(viewport));
  return D3D_OK;
}

HRESULT DeviceImpl::DeleteViewport(IDirect3DViewport3* viewportInterface) {
  auto* viewport = static_cast<ViewportImpl*>(viewportInterface);
  // The pointer is only compared, so a null or foreign viewport is simply not found and is never
  // dereferenced.
  auto it = std::find(viewports_.begin(), viewports_.end(), viewport);
  if (it == viewports_.end()) return DDERR_INVALIDPARAMS;
  viewports_.erase(it);
  // The current selection holds a reference of its own and is given up first. The list's reference
  // goes last, which keeps the object alive for SetDevice.
  if (current_ == viewport) ReleaseAndClear(current_);
  viewport->SetDevice(nullptr);
  viewport->Release();
  return D3D_OK;
}

HRESULT DeviceImpl::SetCurrentViewport(IDirect3DViewport3* viewportInterface) {
  auto* viewport = static_cast<ViewportImpl*>(viewportInterface);
  if (!viewport || viewport->Device() != this) return DDERR_INVALIDPARAMS;
  // The new reference is taken before the old one is released, so selecting the viewport that is
  // already current is harmless.
  Referenced(viewport);
  ReleaseAndClear(current_);
  current_ = viewport;
  return D3D_OK;
}

HRESULT DeviceImpl::GetCurrentViewport(IDirect3DViewport3** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = Referenced(static_cast<IDirect3DViewport3*>(current_));
  return current_ ? D3D_OK : D3DERR_NOCURRENTVIEWPORT;
}

// Values are stored as given, with state 0 and indices past the table refused. ProcessVertices and
// ApplyStates read them at the next draw.
HRESULT DeviceImpl::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state == 0 || state >= D3D_RENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
  renderStates_[state] = value;
  if (state == D3DRENDERSTATE_TEXTUREMAPBLEND) {
    // The legacy blend sets stage 0's colour operation; its alpha operation stays as set,
    // except for the blends that name an alpha treatment.
    auto& s = stageStates_[0];
    // Both colour arguments are reset for any blend value, overwriting what SetTextureStageState
    // stored for stage 0. The later of the two calls decides, so their order matters to the
    // application.
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
    if (value == D3DTBLEND_DECAL) {
      s[D3DTSS_COLOROP] = D3DTOP_SELECTARG1;
    } else if (value == D3DTBLEND_MODULATEALPHA) {
      s[D3DTSS_COLOROP] = D3DTOP_MODULATE;
      s[D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
      s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
      s[D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    } else {
      s[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    }
  }
  return D3D_OK;
}

HRESULT DeviceImpl::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || state == 0 || state >= D3D_RENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT DeviceImpl::SetLightState(D3DLIGHTSTATETYPE state, DWORD value) {
  if (state == 0 || state >= lightStates_.size()) return DDERR_INVALIDPARAMS;
  lightStates_[state] = value;
  return D3D_OK;
}

HRESULT DeviceImpl::GetLightState(D3DLIGHTSTATETYPE state, DWORD* value) {
  if (!value || state == 0 || state >= lightStates_.size()) return DDERR_INVALIDPARAMS;
  *value = lightStates_[state];
  return D3D_OK;
}

HRESULT DeviceImpl::SetTexture(DWORD stage, IDirect3DTexture2* texture) {
  if (stage >= D3D_TEXTURESTAGE_COUNT) return DDERR_INVALIDPARAMS;
  // One texture is supported at a time. Clearing a higher stage succeeds because it is empty
  // anyway, while putting a texture there is reported as unsupported.
  if (stage > 0) return texture ? DDERR_UNSUPPORTED : D3D_OK;
  auto* facet = static_cast<TextureFacet*>(texture);
  // Adding the new reference first protects the case where the same texture is set again and the
  // device holds its last reference. A null texture just empties the slot.
  if (facet) facet->AddRef();
  if (texture_) texture_->Release();
  texture_ = facet;
  return D3D_OK;
}

HRESULT DeviceImpl::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (stage >= D3D_TEXTURESTAGE_COUNT || state == 0 || state >= D3D_TEXTURESTAGESTATE_COUNT) return DDERR_INVALIDPARAMS;
  stageStates_[stage][state] = value;
  return D3D_OK;
}

HRESULT DeviceImpl::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) {
  if (!value || stage >= D3D_TEXTURESTAGE_COUNT || state == 0 || state >= D3D_TEXTURESTAGESTATE_COUNT)
    return DDERR_INVALIDPARAMS;
  *value = stageStates_[stage][state];
  return D3D_OK;
}

HRESULT DeviceImpl::BeginScene() {
  if (inScene_) return D3DERR_INBEGIN;
  if (target_.IsLost() != DD_OK) return DDERR_SURFACELOST;
  inScene_ = true;
  return D3D_OK;
}

// Only the flag changes. No GL work is finished here; that is left to FinishRendering.
HRESULT DeviceImpl::EndScene() {
  if (!inScene_) return D3DERR_NOTINBEGIN;
  inScene_ = false;
  return D3D_OK;
}

HRESULT DeviceImpl::SetClipStatus(D3DCLIPSTATUS* status) {
  if (!status) return DDERR_INVALIDPARAMS;
  if (status->dwFlags & D3DCLIPSTATUS_STATUS) clipStatus_.dwStatus = status->dwStatus;
  // The x and y extents are taken with either flag, the z extents only with the three-dimensional
  // one. Parts without a flag keep their values.
  if (status->dwFlags & (D3DCLIPSTATUS_EXTENTS2 | D3DCLIPSTATUS_EXTENTS3)) {
    clipStatus_.minx = status->minx;
    clipStatus_.maxx = status->maxx;
    clipStatus_.miny = status->miny;
    clipStatus_.maxy = status->maxy;
  }
  if (status->dwFlags & D3DCLIPSTATUS_EXTENTS3) {
    clipStatus_.minz = status->minz;
    clipStatus_.maxz = status->maxz;
  }
  return D3D_OK;
}

HRESULT DeviceImpl::GetClipStatus(D3DCLIPSTATUS* status) {
  if (!status) return DDERR_INVALIDPARAMS;
  *status = clipStatus_;
  // All parts are reported as valid. Drawing updates the status and the x and y extents, while z
  // holds what SetClipStatus last stored.
  status->dwFlags = D3DCLIPSTATUS_STATUS | D3DCLIPSTATUS_EXTENTS2 | D3DCLIPSTATUS_EXTENTS3;
  return D3D_OK;
}

HRESULT DeviceImpl::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD flags) {
  return Draw(type, fvf, vertices, count, nullptr, 0, flags);
}

// Checks each index against the vertex count before drawing, because the GL buffer is filled only
// up to that count in this draw. With 4 vertices the highest accepted index is 3.
HRESULT DeviceImpl::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD vertexCount,
                                         WORD* indices, DWORD indexCount, DWORD flags) {
  if (!indices && indexCount > 0) return DDERR_INVALIDPARAMS;
  for (DWORD i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
  return Draw(type, fvf, vertices, vertexCount, indices, indexCount, flags);
}

// Shared path of both draw calls; a null index pointer means the vertices are used in order.
// Arguments and device state are checked first, then the vertices are processed on the CPU, and
// the context is bound only when there is something to draw.
HRESULT DeviceImpl::Draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount,
                         const WORD* indices, DWORD indexCount, DWORD flags) {
  if (!KnownPrimitive(type)) return DDERR_INVALIDPARAMS;
  const GLenum primitive = PrimitiveOf(type);
  if (!vertices && vertexCount > 0) return DDERR_INVALIDPARAMS;
  if (vertexCount > config_.maxVertexCount) return DDERR_INVALIDPARAMS;
  if (!inScene_) return D3DERR_NOTINBEGIN;
  if (!current_ || !current_->HasViewport()) return D3DERR_NOCURRENTVIEWPORT;
  if (target_.IsLost() != DD_OK) return DDERR_SURFACELOST;
  // Comes before the test for an empty draw, so a bad vertex format is reported even for zero
  // vertices.
  const HRESULT processed = ProcessVertices(fvf, static_cast<const std::uint8_t*>(vertices), vertexCount, flags);
  if (processed != D3D_OK) return processed;
  if (vertexCount == 0 || (indices && indexCount == 0)) return D3D_OK;
  if (!BindTarget()) return DDERR_GENERIC;
  BringInTarget();

  // A disabled stage 0 means untextured even while a texture is set. The result also decides
  // whether ApplyStates has to prepare a texture at all.
  const bool textured = texture_ && stageStates_[0][D3DTSS_COLOROP] != D3DTOP_DISABLE;
  ApplyStates(textured);
  // The buffer sets are used in rotation, so new data goes to the set used longest ago and is less
  // likely to wait for a draw still reading from it.
  StreamBuffers& stream = streams_[nextStream_];
  nextStream_ = (nextStream_ + 1) % kStreamBuffers;
  const size_t vertexBytes = vertexCount * sizeof(GlVertex);
  gl().BindBuffer(GL_ARRAY_BUFFER, stream.vertices);
  // Storage only grows. After a draw of 100 vertices, one of 60 reuses the same storage and one of
  // 200 allocates anew; the null pointer reserves space that the next call fills.
  if (vertexBytes > stream.vertexBytes) {
    gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), nullptr, GL_STREAM_DRAW);
    stream.vertexBytes = vertexBytes;
  }
  gl().BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), glVertices_.data());
  const GLsizei stride = sizeof(GlVertex);
  gl().EnableClientState(GL_VERTEX_ARRAY);
  // While an array buffer is bound, these pointers are read as byte offsets into it, so the buffer
  // has to be bound before they are set.
  gl().VertexPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GlVertex, x)));
  gl().EnableClientState(GL_COLOR_ARRAY);
  // A D3DCOLOR lies in little-endian memory as blue, green, red, alpha. GL_BGRA in place of the
  // component count names that order and saves a swizzle.
  gl().ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(GlVertex, diffuse)));
  gl().EnableClientState(GL_SECONDARY_COLOR_ARRAY);
  gl().SecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride,
                             reinterpret_cast<const void*>(offsetof(GlVertex, specular)));
  gl().EnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl().TexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GlVertex, u)));
  // Fog coordinates only travel while fog is on: every attribute costs rasterizing time.
  if (renderStates_[D3DRENDERSTATE_FOGENABLE]) {
    gl().EnableClientState(GL_FOG_COORD_ARRAY);
    gl().FogCoordPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(GlVertex, fog)));
  } else {
    // Array enables persist between draws, so an earlier draw with fog would otherwise leave the
    // array on with an old pointer.
    gl().DisableClientState(GL_FOG_COORD_ARRAY);
  }
  if (indices) {
    const size_t indexBytes = indexCount * sizeof(WORD);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream.indices);
    if (indexBytes > stream.indexBytes) {
      gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), nullptr, GL_STREAM_DRAW);
      stream.indexBytes = indexBytes;
    }
    gl().BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices);
    // The null pointer is offset 0 in the bound index buffer.
    gl().DrawElements(primitive, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
  } else {
    gl().DrawArrays(primitive, 0, static_cast<GLsizei>(vertexCount));
  }
  gl_.MarkPending();
  return D3D_OK;
}

// Gathers everything the workers need into one job, runs them and merges their findings into
// clipStatus_. The current viewport has to be set, which Draw has checked. On success the first
// count entries of glVertices_ are ready for upload.
HRESULT DeviceImpl::ProcessVertices(DWORD fvf, const std::uint8_t* in, DWORD count, DWORD flags) {
  VertexJob job;
  if (!ParseFvf(fvf, &job.layout)) return D3DERR_INVALIDVERTEXFORMAT;
  const D3DVIEWPORT2& viewport = current_->Viewport();
  job.in = in;
  job.viewport = &viewport;
  job.lighting = &lighting_;
  job.surfaceW = static_cast<float>(target_.Width());
  job.surfaceH = static_cast<float>(target_.Height());
  job.fogEnabled = renderStates_[D3DRENDERSTATE_FOGENABLE] != 0;
  job.updateExtents = !(flags & D3DDP_DONOTUPDATEEXTENTS);
  // Lighting needs a normal and a position still in model space, and the caller can switch it off
  // by flag.
  job.lit = !job.layout.transformed && job.layout.normal >= 0 && !(flags & D3DDP_DONOTLIGHT);
  job.fogMode = lightStates_[D3DLIGHTSTATE_FOGMODE];
  // Without a fog mode, untransformed vertices keep the fog coordinate 0 and so stay clear, even
  // with fog enabled.
  job.vertexFog = job.fogEnabled && job.fogMode != D3DFOG_NONE;
  job.fogStart = FloatOf(lightStates_[D3DLIGHTSTATE_FOGSTART]);
  job.fogEnd = FloatOf(lightStates_[D3DLIGHTSTATE_FOGEND]);
  job.fogDensity = FloatOf(lightStates_[D3DLIGHTSTATE_FOGDENSITY]);
  job.worldView = Multiply(world_, view_);
  job.toClip = Multiply(job.worldView, projection_);
  // The GL viewport spans the whole target, so the placement of the Direct3D viewport within it
  // has to be part of this matrix.
  job.toGl = Multiply(job.toClip, ClipToGl(viewport, target_.Width(), target_.Height()));
  job.normals = NormalMatrix(job.worldView);
  if (job.lit) {
    // If the handle yields no material, a zeroed one is used.
    const MaterialImpl* material = MaterialImpl::OfHandle(lightStates_[D3DLIGHTSTATE_MATERIAL]);
    lighting_.material = material ? material->Material() : D3DMATERIAL{};
    lighting_.ambient = ColorValueOf(lightStates_[D3DLIGHTSTATE_AMBIENT]);
    lighting_.specular = renderStates_[D3DRENDERSTATE_SPECULARENABLE] != 0;
    // The list is rebuilt for each lit draw, so changes to lights, their active flags or the view
    // matrix take effect at once. PrepareLighting has to come after the material, ambient colour
    // and lights are in place, and before the workers read the setup.
    lighting_.lights.clear();
    for (const LightImpl* light : current_->Lights())
      if (light->Light().dwFlags & D3DLIGHT_ACTIVE) lighting_.lights.push_back(ToCameraLight(light->Light(), view_));
    PrepareLighting(&lighting_);
  }

  // Grows but never shrinks, so the vector may be longer than this draw; the upload goes by the
  // vertex count and not by its size. The data pointer is taken afterwards, because resizing can
  // move the storage.
  if (glVertices_.size() < count) glVertices_.resize(count);
  job.out = glVertices_.data();
  // Pieces large enough that handing them to a helper thread pays.
  constexpr size_t kVerticesPerPiece = 2048;
  // The job lives in this stack frame, so the call must not return before all pieces are done. Its
  // result is the number of slots to merge.
  const int workers = RunInPieces(count, kVerticesPerPiece, ProcessVertexPart, &job);

  // Merging starts from the stored box, so extents build up over several draws until SetClipStatus
  // replaces them.
  float minX = clipStatus_.minx, maxX = clipStatus_.maxx, minY = clipStatus_.miny, maxY = clipStatus_.maxy;
  DWORD codes = 0;
  bool behindCamera = false;
  for (int worker = 0; worker < workers; ++worker) {
    const VertexJob::Found& found = job.found[worker];
    codes |= found.codes;
    behindCamera = behindCamera || found.behindCamera;
    minX = std::min(minX, found.minX);
    maxX = std::max(maxX, found.maxX);
    minY = std::min(minY, found.minY);
    maxY = std::max(maxY, found.maxY);
  }
  if (job.updateExtents && count > 0) {
    if (behindCamera) {
      // Part of what was drawn may come from behind the camera: the whole viewport.
      const float left = static_cast<float>(viewport.dwX), top = static_cast<float>(viewport.dwY);
      minX = std::min(minX, left);
      maxX = std::max(maxX, left + static_cast<float>(viewport.dwWidth));
      minY = std::min(minY, top);
      maxY = std::max(maxY, top + static_cast<float>(viewport.dwHeight));
    }
    clipStatus_.minx = minX;
    clipStatus_.maxx = maxX;
    clipStatus_.miny = minY;
    clipStatus_.maxy = maxY;
  }
  // Codes accumulate over draws as well, and they do so even when the caller asked to leave the
  // extents alone.
  clipStatus_.dwStatus |= codes;
  return D3D_OK;
}

// Returns the GL copy of a surface, bound to GL_TEXTURE_2D, decoding and uploading it only if the
// content version changed. The cache is keyed by the surface's serial, not its address, which a
// later surface could reuse. The context has to be current.
DeviceImpl::GlTexture* DeviceImpl::PrepareTexture(TextureFacet& texture) {
  SurfaceImpl& surface = texture.Surface();
  auto found = textures_.find(surface.Serial());
  if (found == textures_.end()) {
    // Cleaning up just before an insertion keeps the cache from filling with textures of destroyed
    // surfaces, without a scan at each draw.
    ForgetDeadTextures();
    GlTexture fresh;
    gl().GenTextures(1, &fresh.id);
    found = textures_.emplace(surface.Serial(), fresh).first;
  }
  GlTexture& cached = found->second;
  // Binding comes before the version test because callers set filter and wrap parameters on the
  // bound texture, whether or not it was uploaded again.
  gl().BindTexture(GL_TEXTURE_2D, cached.id);
  if (cached.version == surface.ContentVersion()) return &cached;
  int level = 0;
  for (SurfaceImpl* s = &surface; s; s = s->NextMipLevel(), ++level) {
    const DWORD w = s->Width(), h = s->Height();
    texels_.resize(static_cast<size_t>(w) * h);
    // Entries of a palettized texture come from the top level's palette.
    const PALETTEENTRY* palette = surface.PaletteEntries();
    for (DWORD y = 0; y < h; ++y)
      DecodeRow(s->Pixels() + static_cast<size_t>(y) * s->Pitch(), static_cast<int>(w), s->Layout(), palette,
                texels_.data() + static_cast<size_t>(y) * w);
    gl().TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                    GL_UNSIGNED_BYTE, texels_.data());
  }
  cached.levels = level;
  // With three levels the loop ends at level = 3 and the highest index is 2. OpenGL otherwise
  // expects a chain down to 1 x 1 and treats a shorter one as incomplete under a mipmap filter.
  gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
  cached.version = surface.ContentVersion();
  return &cached;
}

// Needs a current context, as it deletes GL names. The iterator moves on through the return value
// of erase, since the erased one is no longer valid.
void DeviceImpl::ForgetDeadTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (SurfaceImpl::IsLiveSerial(it->first)) {
      ++it;
      continue;
    }
    gl().DeleteTextures(1, &it->second.id);
    it = textures_.erase(it);
  }
}

// Sends the whole set of used states at each draw and keeps no record of what OpenGL already has.
// ClearRects relies on this: it changes many of these states and doesn't restore them.
void DeviceImpl::ApplyStates(bool textured) {
  const auto& rs = renderStates_;
  const D3DVIEWPORT2& viewport = current_->Viewport();
  ScissorTo(static_cast<LONG>(viewport.dwX), static_cast<LONG>(viewport.dwY),
            static_cast<LONG>(viewport.dwX + viewport.dwWidth), static_cast<LONG>(viewport.dwY + viewport.dwHeight));
  if (rs[D3DRENDERSTATE_ZENABLE] && target_.ZBuffer()) {
    gl().Enable(GL_DEPTH_TEST);
    gl().DepthFunc(CompareOf(rs[D3DRENDERSTATE_ZFUNC]));
  } else {
    gl().Disable(GL_DEPTH_TEST);
  }
  // Set even when depth testing is off, since ClearRects leaves the mask on.
  gl().DepthMask(rs[D3DRENDERSTATE_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  const DWORD fill = rs[D3DRENDERSTATE_FILLMODE];
  gl().PolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  gl().ShadeModel(rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  // OpenGL sees the picture as the viewer does (its y runs up the screen), so a triangle
  // counter-clockwise on the screen is a front face to it.
  switch (rs[D3DRENDERSTATE_CULLMODE]) {
    // The Direct3D value names the faces to drop, as CullFace does, so counter-clockwise maps to
    // GL_FRONT and clockwise to GL_BACK.
    case D3DCULL_CCW:
      gl().Enable(GL_CULL_FACE);
      gl().CullFace(GL_FRONT);
      break;
    case D3DCULL_CW:
      gl().Enable(GL_CULL_FACE);
      gl().CullFace(GL_BACK);
      break;
    default: gl().Disable(GL_CULL_FACE); break;
  }
  // The reference is an 8-bit number in Direct3D and a fraction in OpenGL: 0x80 becomes 128 / 255,
  // about 0.502.
  if (rs[D3DRENDERSTATE_ALPHATESTENABLE]) {
    gl().Enable(GL_ALPHA_TEST);
    gl().AlphaFunc(CompareOf(rs[D3DRENDERSTATE_ALPHAFUNC]),
                   static_cast<float>(rs[D3DRENDERSTATE_ALPHAREF] & 0xFF) / 255.0f);
  } else {
    gl().Disable(GL_ALPHA_TEST);
  }
  if (rs[D3DRENDERSTATE_ALPHABLENDENABLE]) {
    gl().Enable(GL_BLEND);
    const DWORD src = rs[D3DRENDERSTATE_SRCBLEND];
    // These two values fix both factors, so the destination blend state is ignored.
    if (src == 12) {  // D3DBLEND_BOTHSRCALPHA
      gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (src == 13) {  // D3DBLEND_BOTHINVSRCALPHA
      gl().BlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    } else {
      gl().BlendFunc(BlendOf(src), BlendOf(rs[D3DRENDERSTATE_DESTBLEND]));
    }
  } else {
    gl().Disable(GL_BLEND);
  }
  if (rs[D3DRENDERSTATE_SPECULARENABLE])
    gl().Enable(GL_COLOR_SUM);
  else
    gl().Disable(GL_COLOR_SUM);
  if (rs[D3DRENDERSTATE_FOGENABLE]) {
    gl().Enable(GL_FOG);
    const D3DCOLORVALUE fog = ColorValueOf(rs[D3DRENDERSTATE_FOGCOLOR]);
    const float color[4] = {fog.r, fog.g, fog.b, 1};
    gl().Fogfv(GL_FOG_COLOR, color);
  } else {
    gl().Disable(GL_FOG);
  }
  // Without a texture the fragment takes the vertex colour, so the combiner setup can be left as
  // it is.
  if (!textured) {
    gl().Disable(GL_TEXTURE_2D);
    return;
  }
  const GlTexture* texture = PrepareTexture(*texture_);
  gl().Enable(GL_TEXTURE_2D);
  // Filters and wrap modes belong to the texture object in OpenGL but to the device in Direct3D,
  // so they are written again for whichever texture is bound. PrepareTexture must have bound it by
  // now.
  gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, MagFilterOf(rs[D3DRENDERSTATE_TEXTUREMAG]));
  gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     MinFilterOf(rs[D3DRENDERSTATE_TEXTUREMIN], texture->levels > 1));
  gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(rs[D3DRENDERSTATE_TEXTUREADDRESSU]));
  gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(rs[D3DRENDERSTATE_TEXTUREADDRESSV]));
  gl().TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  const auto& s = stageStates_[0];
  SetCombiner(false, s[D3DTSS_COLOROP], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2]);
  SetCombiner(true, s[D3DTSS_ALPHAOP], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2]);
  const D3DCOLORVALUE factor = ColorValueOf(rs[60]);  // D3DRENDERSTATE_TEXTUREFACTOR
  const float constant[4] = {factor.r, factor.g, factor.b, factor.a};
  gl().TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
}

// Takes target pixels with y running down, right and bottom exclusive. On a target 480 rows high,
// top 100 and bottom 300 give a GL origin of y = 180 and a height of 200.
void DeviceImpl::ScissorTo(LONG left, LONG top, LONG right, LONG bottom) {
  // OpenGL counts rows from the bottom of the target.
  gl().Scissor(left, static_cast<GLint>(target_.Height()) - bottom, right - left, bottom - top);
}

// Clears colour, depth or both inside each rectangle, given in target pixels, or paints a
// background texture in place of the colour. Clearing works outside a scene as well.
HRESULT DeviceImpl::ClearRects(const D3DVIEWPORT2& viewport, DWORD count, const D3DRECT* rects, DWORD flags,
                               D3DCOLOR color, float z, TextureFacet* background) {
  if (count > 0 && !rects) return DDERR_INVALIDPARAMS;
  // All rectangles are checked before the first is cleared, so an invalid one leaves the picture
  // untouched. Empty ones, with equal edges, are allowed.
  for (DWORD i = 0; i < count; ++i)
    if (rects[i].x1 > rects[i].x2 || rects[i].y1 > rects[i].y2) return DDERR_INVALIDRECT;
  if (target_.IsLost() != DD_OK) return DDERR_SURFACELOST;
  if (!BindTarget()) return DDERR_GENERIC;
  const RECT limits{0, 0, static_cast<LONG>(target_.Width()), static_cast<LONG>(target_.Height())};
  // A colour clear of every pixel decides the whole picture: what the target held is not needed.
  const bool backgroundCoversAll = !background || (viewport.dwX == 0 && viewport.dwY == 0 &&
                                                   viewport.dwWidth >= target_.Width() &&
                                                   viewport.dwHeight >= target_.Height());
  bool coversAll = false;
  // One rectangle has to cover the target by itself. Two halves that cover it together count as
  // partial, which costs an upload but gives the same picture.
  if ((flags & D3DCLEAR_TARGET) && backgroundCoversAll)
    for (DWORD i = 0; i < count; ++i)
      coversAll = coversAll || (rects[i].x1 <= limits.left && rects[i].y1 <= limits.top &&
                                rects[i].x2 >= limits.right && rects[i].y2 >= limits.bottom);
  if (coversAll)
    targetStale_ = false;
  else
    BringInTarget();
  const D3DCOLORVALUE c = ColorValueOf(color);
  gl().ClearColor(c.r, c.g, c.b, c.a);
  gl().ClearDepth(std::clamp(z, 0.0f, 1.0f));
  // OpenGL applies the depth mask to clears too, and an earlier draw may have left it off.
  gl().DepthMask(GL_TRUE);
  GLbitfield mask = 0;
  // With a background the colour comes from the textured quad below, so only depth may remain to
  // be cleared.
  if ((flags & D3DCLEAR_TARGET) && !background) mask |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
  for (DWORD i = 0; i < count; ++i) {
    // Clamping keeps the scissor size from going negative or past the target. On a width of 640, a
    // rectangle from 700 to 800 shrinks to 640..640 and clears nothing.
    const LONG x1 = std::clamp(rects[i].x1, limits.left, limits.right);
    const LONG y1 = std::clamp(rects[i].y1, limits.top, limits.bottom);
    const LONG x2 = std::clamp(rects[i].x2, limits.left, limits.right);
    const LONG y2 = std::clamp(rects[i].y2, limits.top, limits.bottom);
    ScissorTo(x1, y1, x2, y2);
    if (mask) gl().Clear(mask);
    if (background && (flags & D3DCLEAR_TARGET)) {
      // The background texture stretched over the viewport, seen through this rectangle.
      PrepareTexture(*background);
      // The quad has to land as plain texture colour. Turning the depth test off also stops depth
      // writes, so the depth values just cleared stay as they are.
      gl().Disable(GL_DEPTH_TEST);
      gl().Disable(GL_BLEND);
      gl().Disable(GL_ALPHA_TEST);
      gl().Disable(GL_FOG);
      gl().Disable(GL_COLOR_SUM);
      gl().Disable(GL_CULL_FACE);
      gl().PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      // The quad is sent in immediate mode, so the arrays of the last draw are switched off. Draw
      // enables those it needs again.
      gl().BindBuffer(GL_ARRAY_BUFFER, 0);
      gl().DisableClientState(GL_VERTEX_ARRAY);
      gl().DisableClientState(GL_COLOR_ARRAY);
      gl().DisableClientState(GL_SECONDARY_COLOR_ARRAY);
      gl().DisableClientState(GL_TEXTURE_COORD_ARRAY);
      gl().DisableClientState(GL_FOG_COORD_ARRAY);
      gl().Enable(GL_TEXTURE_2D);
      gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      gl().TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      const float sw = static_cast<float>(target_.Width()), sh = static_cast<float>(target_.Height());
      // The corners are computed directly in the -1..1 range. A viewport at x = 160 with width 320
      // on a 640-wide target runs from -0.5 to 0.5, and y is flipped because its rows count from
      // the top.
      const float x0 = static_cast<float>(viewport.dwX) / sw * 2 - 1;
      const float x1n = static_cast<float>(viewport.dwX + viewport.dwWidth) / sw * 2 - 1;
      const float y0 = 1 - static_cast<float>(viewport.dwY) / sh * 2;
      const float y1n = 1 - static_cast<float>(viewport.dwY + viewport.dwHeight) / sh * 2;
      gl().Color4f(1, 1, 1, 1);
      gl().Begin(GL_TRIANGLE_STRIP);
      // Texture row 0 was uploaded from the top of the surface, so v = 0 goes with the upper edge
      // y0.
      gl().TexCoord2f(0, 0);
      gl().Vertex2f(x0, y0);
      gl().TexCoord2f(1, 0);
      gl().Vertex2f(x1n, y0);
      gl().TexCoord2f(0, 1);
      gl().Vertex2f(x0, y1n);
      gl().TexCoord2f(1, 1);
      gl().Vertex2f(x1n, y1n);
      gl().End();
    }
  }
  gl_.MarkPending();
  return D3D_OK;
}

}  // namespace gfx
