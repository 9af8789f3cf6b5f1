// The raw OSMesa side of the render benchmarks: a BGRA context with a 16-bit depth buffer
// drawing into pixels of its own, top row first. For a scene it is set up as the engine's
// device draws (world to clip through the engine's view and projection, depth test, the
// engine's winding culled, specular added after texturing, flat colours from the first
// corner, textures modulating the vertex colour), and draws runs of vertices lit
// beforehand from buffer objects.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/dx6_reference.h"
#include "gfx/d3d.h"

// A colour channel of 0..1 as a byte.
inline std::uint32_t UnitToByte(double v) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// A colour's red, green and blue as X8R8G8B8.
inline std::uint32_t RgbBytes(const dx6ref::Color& c) {
  return (UnitToByte(c.r) << 16) | (UnitToByte(c.g) << 8) | UnitToByte(c.b);
}

class OsmesaReference {
 public:
  struct LitVertex {
    float x, y, z;
    std::uint32_t diffuse, specular;  // A8R8G8B8, read by OpenGL as BGRA bytes
    float u, v;
  };

  std::vector<std::uint32_t> pixels;  // the picture, A8R8G8B8, top row first

  OsmesaReference(int width, int height) : pixels(std::size_t(width) * height), width_(width), height_(height) {}
  ~OsmesaReference() {
    if (context_) OSMesaDestroyContext(context_);
  }
  OsmesaReference(const OsmesaReference&) = delete;
  OsmesaReference& operator=(const OsmesaReference&) = delete;

  // Makes the context and makes it current on the pixels.
  bool Create() {
    context_ = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
    if (!context_ || !OSMesaMakeCurrent(context_, pixels.data(), GL_UNSIGNED_BYTE, width_, height_)) return false;
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    return true;
  }

  // The states of a lit, textured scene. worldToClip is the engine's view and projection
  // (row vectors); the engine's viewport over the whole target has the clip volume x -1..1,
  // y -h/w..h/w, mapped here onto OpenGL's.
  void SetUpScene(const D3DMATRIX& worldToClip) {
    glViewport(0, 0, width_, height_);
    D3DMATRIX toGl{};
    toGl._11 = 1;
    toGl._22 = float(width_) / float(height_);
    toGl._33 = 2;
    toGl._43 = -1;
    toGl._44 = 1;
    const D3DMATRIX clip = Multiply(worldToClip, toGl);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&clip._11);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_COLOR_SUM);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }

  // A square texture of one level with linear filtering, from rows of GL_BGRA or GL_RGB bytes.
  GLuint AddTexture(int side, GLenum format, const void* texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, format, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
  }

  // A vertex lit as the device lights it, with specular highlights.
  static LitVertex Lit(const dx6ref::Vec& position, const dx6ref::Vec& normal, float u, float v,
                       const dx6ref::Vec& eye, const dx6ref::Material& material, const dx6ref::Color& ambient,
                       const std::vector<dx6ref::Light>& lights) {
    const dx6ref::LitColor c = dx6ref::LightVertex(position, normal, eye, material, ambient, lights, true);
    return {float(position.x), float(position.y), float(position.z),
            (UnitToByte(c.diffuse.a) << 24) | RgbBytes(c.diffuse), RgbBytes(c.specular), u, v};
  }

  // A run of triangles drawn with a texture (0: none) in every frame.
  void AddRun(const std::vector<LitVertex>& vertices, const std::uint16_t* indices, std::size_t count,
              GLuint texture) {
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(LitVertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * sizeof(std::uint16_t)), indices, GL_STATIC_DRAW);
    runs_.push_back({buffers[0], buffers[1], texture, GLsizei(count)});
  }

  // Whether the set-up so far went without an OpenGL error and has something to draw.
  bool Ready() const { return glGetError() == GL_NO_ERROR && !runs_.empty(); }

  // A frame: clear to the colour and the far depth, draw every run, wait for the pixels.
  void Frame(float red, float green, float blue) {
    OSMesaMakeCurrent(context_, pixels.data(), GL_UNSIGNED_BYTE, width_, height_);
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Run& run : runs_) {
      glBindTexture(GL_TEXTURE_2D, run.texture);
      glBindBuffer(GL_ARRAY_BUFFER, run.vertices);
      glVertexPointer(3, GL_FLOAT, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, x)));
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(LitVertex),
                     reinterpret_cast<void*>(offsetof(LitVertex, diffuse)));
      glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(LitVertex),
                              reinterpret_cast<void*>(offsetof(LitVertex, specular)));
      glTexCoordPointer(2, GL_FLOAT, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, u)));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, run.indices);
      glDrawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }

  // a x b of two row-vector matrices.
  static D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out{};
    const float* x = &a._11;
    const float* y = &b._11;
    float* o = &out._11;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        o[i * 4 + j] = x[i * 4] * y[j] + x[i * 4 + 1] * y[4 + j] + x[i * 4 + 2] * y[8 + j] + x[i * 4 + 3] * y[12 + j];
    return out;
  }

 private:
  struct Run {
    GLuint vertices, indices, texture;
    GLsizei count;
  };
  int width_, height_;
  OSMesaContext context_ = nullptr;
  std::vector<Run> runs_;
};
