// The records kept in the entries of a scene table: packed, little-endian, byte-exact
// with the binary 3D file and shared in memory by the program and both plug-ins.
// Element i of an entry of element size s starts at byte i x s of the entry's data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxq/entry_types.h"
#include "vxq/matrix.h"
#include "vxq/vector3.h"

#pragma pack(push, 1)

// Three bytes R, G, B.
struct color {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};
static_assert(sizeof(color) == 3);

// An axis-aligned box: minimum corner, then maximum corner.
struct CBox {
  float minX, minY, minZ;
  float maxX, maxY, maxZ;
};
static_assert(sizeof(CBox) == 24);

// Values of node::kind (0 and 6 are not used).
namespace nodekind {
constexpr std::uint8_t object = 1;
constexpr std::uint8_t camera = 2;
constexpr std::uint8_t target = 3;
constexpr std::uint8_t light = 4;
constexpr std::uint8_t light2 = 5;
constexpr std::uint8_t dummy = 7;
constexpr std::uint8_t object2 = 8;
constexpr std::uint8_t terrain = 9;
constexpr std::uint8_t root = 10;
}  // namespace nodekind

// Bits of node::flags.
namespace nodeflag {
constexpr std::uint32_t hidden = 1u << 0;
constexpr std::uint32_t noScaleX = 1u << 2;  // bits 2-7 are read on a first child for all
constexpr std::uint32_t noRotateX = 1u << 5;  // its siblings: no scale / rotation inherited
constexpr std::uint32_t noClip = 1u << 8;
constexpr std::uint32_t fixedPriority = 1u << 9;
constexpr std::uint32_t boxTest = 1u << 10;
constexpr std::uint32_t cullTest = 1u << 11;
constexpr std::uint32_t shadow = 1u << 12;
constexpr std::uint32_t lockPositionX = 1u << 16;  // bits 16-18: x, y, z
constexpr std::uint32_t lockRotationX = 1u << 19;  // bits 19-21
constexpr std::uint32_t lockScaleX = 1u << 22;     // bits 22-24
}  // namespace nodeflag

// One element of the scene hierarchy (entry type 0x20).
struct node {
  char name[41];              // the root node is "<World>"
  std::uint8_t kind;          // nodekind
  std::uint32_t flags;        // nodeflag
  std::uint16_t parent;
  std::uint16_t nextSibling;
  std::uint16_t firstChild;
  std::uint16_t link;         // record in the entry of its kind: object, camera, light, terrain
  vector3 centre;             // bounding sphere in the node's own coordinates
  float radius;
  CBox box;                   // in the node's own coordinates
  vector3 pivot;              // motions rotate about it
  float depthKey;             // sort key of the current frame; 0 when culled
  std::uint16_t keyEntry;     // per-frame key matrices (type 0x0C)
  std::uint16_t hideEntry;    // per-frame hide bytes (type 0x01); 0 or 0xFFFF none
};
static_assert(sizeof(node) == 114);
static_assert(offsetof(node, kind) == 41 && offsetof(node, flags) == 42);
static_assert(offsetof(node, parent) == 46 && offsetof(node, link) == 52);
static_assert(offsetof(node, centre) == 54 && offsetof(node, radius) == 66);
static_assert(offsetof(node, box) == 70 && offsetof(node, pivot) == 94);
static_assert(offsetof(node, depthKey) == 106 && offsetof(node, keyEntry) == 110);
static_assert(offsetof(node, hideEntry) == 112);

// Bits of nodestate::state.
namespace nodestatebit {
constexpr std::uint16_t localInUse = 1u << 0;
constexpr std::uint16_t trackDriven = 1u << 1;
constexpr std::uint16_t hiddenNow = 1u << 3;
}  // namespace nodestatebit

// Run-time state of a node, same index as the node (entry type 0x26; only the
// descriptor is stored, the data is zero-filled when loaded).
struct nodestate {
  std::uint16_t motion;       // 0 idle, 1 finish at the next step, 2 moving; bit 2: wait for start
  std::uint16_t state;        // nodestatebit
  std::uint32_t time;         // last motion step, milliseconds of the system timer
  std::uint32_t startTime;
  std::uint32_t endTime;
  vector3 position;
  vector3 positionRate;       // per millisecond
  vector3 positionNow;
  vector3 rotation;           // Euler angles
  vector3 rotationRate;
  vector3 rotationNow;
  vector3 scale;
  vector3 scaleRate;
  vector3 scaleNow;
  matrix base;                // key matrix of the current frame
  matrix world;               // world matrix of the current frame
  matrix local;               // local motion from position, rotation, scale
};
static_assert(sizeof(nodestate) == 268);
static_assert(offsetof(nodestate, time) == 4 && offsetof(nodestate, position) == 16);
static_assert(offsetof(nodestate, rotation) == 52 && offsetof(nodestate, scale) == 88);
static_assert(offsetof(nodestate, scaleNow) == 112 && offsetof(nodestate, base) == 124);
static_assert(offsetof(nodestate, world) == 172 && offsetof(nodestate, local) == 220);

// Bits of object::flags.
namespace objectflag {
constexpr std::uint8_t fillModeMask = 0x06;  // bits 1-2: 0 none, 1 points, 2 wireframe, 3 solid
constexpr std::uint8_t noDepthTest = 1u << 3;
constexpr std::uint8_t transparent = 1u << 4;
}  // namespace objectflag

// A mesh (entry type 0x1F).
struct object {
  char name[11];              // a leading '*' gives fill mode 1 (points)
  std::uint8_t flags;         // objectflag
  std::uint16_t vertexCount;
  std::uint16_t faceCount;
  std::uint16_t faceNormCount;
  std::uint16_t normalCount;
  std::uint16_t vertexEntry;    // type 0x14
  std::uint16_t faceEntry;      // type 0x17
  std::uint16_t faceNormEntry;  // type 0x16
  std::uint16_t normalEntry;    // type 0x18
  std::uint16_t morphEntry;     // type 0x1E, one per frame; 0xFFFF none
};
static_assert(sizeof(object) == 30);
static_assert(offsetof(object, vertexCount) == 12 && offsetof(object, vertexEntry) == 20);
static_assert(offsetof(object, normalEntry) == 26 && offsetof(object, morphEntry) == 28);

// A triangle (entry type 0x17).
struct face {
  std::uint16_t vertex[3];
  std::uint16_t unusedIndex[3];  // 0xFFFF once normals are built; not read
  std::uint16_t normal[3];       // vertex normal per corner; 0xFFFF until built
  float uv[6];                   // u, v of corners a, b, c
  std::uint16_t faceNorm;
  std::uint8_t faceFlags;
  std::uint8_t material;         // CMtl index; faces of an object stay sorted by it
  std::uint32_t smoothing;       // bit n = group n + 1
  std::uint8_t unused[4];
};
static_assert(sizeof(face) == 54);
static_assert(offsetof(face, normal) == 12 && offsetof(face, uv) == 18);
static_assert(offsetof(face, faceNorm) == 42 && offsetof(face, material) == 45);
static_assert(offsetof(face, smoothing) == 46);

// Plane of a face (entry type 0x16).
struct facenorm {
  float nx, ny, nz;  // unit normal
  float d;           // normal . vertex c
  std::uint16_t spare;
};
static_assert(sizeof(facenorm) == 18);

// Bits of camera::flags.
namespace cameraflag {
constexpr std::uint16_t manualNear = 1u << 0;
constexpr std::uint16_t manualFar = 1u << 1;
}  // namespace cameraflag

// A camera (entry type 0x21).
struct camera {
  char name[11];
  std::uint16_t flags;        // cameraflag
  vector3 eyePosition;        // world position, written with each view matrix
  vector3 eyeAhead;           // eyePosition + (0, 1, 0)
  float roll;                 // degrees, used when the camera has a target
  float fov;                  // degrees
  std::uint16_t node;
  std::uint16_t target;       // node aimed at; 0xFFFF none
  float nearClip;
  float farClip;              // 0 = automatic
  float fogNear;
  float fogFar;
};
static_assert(sizeof(camera) == 65);
static_assert(offsetof(camera, flags) == 11 && offsetof(camera, eyePosition) == 13);
static_assert(offsetof(camera, eyeAhead) == 25 && offsetof(camera, roll) == 37);
static_assert(offsetof(camera, fov) == 41 && offsetof(camera, node) == 45);
static_assert(offsetof(camera, target) == 47 && offsetof(camera, nearClip) == 49);
static_assert(offsetof(camera, farClip) == 53 && offsetof(camera, fogNear) == 57);
static_assert(offsetof(camera, fogFar) == 61);

// Bits of light::flags.
namespace lightflag {
constexpr std::uint16_t on = 1u << 0;
constexpr std::uint16_t castsShadow = 1u << 1;
constexpr std::uint16_t rangeAttenuation = 1u << 7;
}  // namespace lightflag

// A light (entry type 0x22).
struct light {
  char name[11];
  std::uint16_t flags;        // lightflag
  float intensity;
  vector3 position;           // world position, refreshed every frame
  std::uint16_t node;
  vector3 targetPosition;
  std::int16_t target;        // -1: point light; any other value: spot light
  color colour;
  float rangeStart;
  float rangeEnd;
  float hotspot;              // inner cone, degrees
  float falloff;              // outer cone, degrees
};
static_assert(sizeof(light) == 64);
static_assert(offsetof(light, intensity) == 13 && offsetof(light, position) == 17);
static_assert(offsetof(light, node) == 29 && offsetof(light, targetPosition) == 31);
static_assert(offsetof(light, target) == 43 && offsetof(light, colour) == 45);
static_assert(offsetof(light, rangeStart) == 48 && offsetof(light, hotspot) == 56);
static_assert(offsetof(light, falloff) == 60);

// Bits of CMtl::flags.
namespace mtlflag {
constexpr std::uint32_t kindMask = 0x7;   // 2 at creation
constexpr std::uint32_t alpha = 1u << 3;
constexpr std::uint32_t textured = 1u << 4;
constexpr std::uint32_t background = 1u << 5;
constexpr std::uint32_t reflective = 1u << 7;
constexpr std::uint32_t imageMember = 1u << 8;
constexpr std::uint32_t secondImageMember = 1u << 9;
constexpr std::uint32_t rotationShift = 10;  // bits 10-11: quarter turns
}  // namespace mtlflag

// A material (entry type 0x46); the entry's last record is the background material.
struct CMtl {
  char name[20];
  std::uint32_t flags;         // mtlflag
  color ambient;
  color diffuse;
  color specular;
  std::uint8_t self;           // self-illumination
  std::uint8_t unused34;
  std::uint8_t transparency;   // percent
  std::uint8_t bitsPerPixel;   // 8, 24 or 32
  std::uint16_t width;
  std::uint16_t height;        // of one frame
  std::uint16_t frames;        // stacked vertically
  std::uint16_t unused43;      // 1 at creation
  std::uint16_t framePeriod;   // frame shown = scene frame x 50 / framePeriod
  std::uint8_t power;
  std::uint8_t unused48;
  std::uint16_t secondImage;   // entry of a secondImageHeader; 0 or 0xFFFF none
  char mapExt[4];              // not terminated when 4 long
  std::uint16_t pixelEntry;    // type 0x29 pixels or 0x2F shade ramp
  std::int16_t paletteEntry;   // type 0x2A; 0 or below, or 0xFFFF: none
  std::uint16_t mapEntry;      // type 0x2E
  std::uint16_t extraEntry;
  char mapName[8];             // not terminated when 8 long
};
static_assert(sizeof(CMtl) == 71);
static_assert(offsetof(CMtl, flags) == 20 && offsetof(CMtl, ambient) == 24);
static_assert(offsetof(CMtl, diffuse) == 27 && offsetof(CMtl, specular) == 30);
static_assert(offsetof(CMtl, self) == 33 && offsetof(CMtl, transparency) == 35);
static_assert(offsetof(CMtl, bitsPerPixel) == 36 && offsetof(CMtl, width) == 37);
static_assert(offsetof(CMtl, height) == 39 && offsetof(CMtl, frames) == 41);
static_assert(offsetof(CMtl, framePeriod) == 45 && offsetof(CMtl, power) == 47);
static_assert(offsetof(CMtl, secondImage) == 49 && offsetof(CMtl, mapExt) == 51);
static_assert(offsetof(CMtl, pixelEntry) == 55 && offsetof(CMtl, paletteEntry) == 57);
static_assert(offsetof(CMtl, mapEntry) == 59 && offsetof(CMtl, extraEntry) == 61);
static_assert(offsetof(CMtl, mapName) == 63);

// Data of the entry named by CMtl::secondImage in older files.
struct secondImageHeader {
  std::uint8_t bitsPerPixel;
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t frames;
  std::uint8_t unused[4];
  std::uint16_t pixelEntry;
  std::uint16_t paletteEntry;
};
static_assert(sizeof(secondImageHeader) == 15);

// A height grid drawn as triangle strips (entry type 0x35), in memory: `heights` holds a
// full pointer here, so this form is 61 bytes; files hold terrainStored.
struct terrain {
  std::uint8_t unused[25];
  std::uint16_t heightEntry;   // columns x rows i16, row by row
  std::uint16_t material;      // CMtl index
  std::int16_t* heights;       // the data of heightEntry, set after loading
  std::int32_t columns;
  std::int32_t rows;
  float width;                 // extent along x
  float depth;                 // extent along y
  float heightScale;           // scene units per height step
  std::uint8_t unusedTail[4];
};
static_assert(sizeof(terrain) == 57 + sizeof(void*) - 4);
static_assert(offsetof(terrain, heightEntry) == 25 && offsetof(terrain, material) == 27);
static_assert(offsetof(terrain, heights) == 29);

// The stored form of a terrain record (57 bytes): `heights` is a meaningless 32-bit value.
struct terrainStored {
  std::uint8_t unused[25];
  std::uint16_t heightEntry;
  std::uint16_t material;
  std::uint32_t heights;
  std::int32_t columns;
  std::int32_t rows;
  float width;
  float depth;
  float heightScale;
  std::uint8_t unusedTail[4];
};
static_assert(sizeof(terrainStored) == 57);
static_assert(offsetof(terrainStored, columns) == 33 && offsetof(terrainStored, width) == 41);
static_assert(offsetof(terrainStored, heightScale) == 49);

// The scene's fog and ambient light (entry type 0x25, one record). Only `ambient` is used.
struct fog {
  std::uint8_t enabled;
  std::uint32_t oldValue1;     // carried from the older environment record
  std::uint32_t oldValue2;
  color colour;
  color ambient;               // the scene's ambient light
};
static_assert(sizeof(fog) == 15);
static_assert(offsetof(fog, colour) == 9 && offsetof(fog, ambient) == 12);

// A view definition (entry type 0x32).
struct viewdef {
  std::int16_t cullMode;       // -1: frustum test and squared distances; else depths
  std::uint8_t unused[52];
  std::uint16_t camera;
};
static_assert(sizeof(viewdef) == 56);
static_assert(offsetof(viewdef, camera) == 54);

// The scene's frame counter (entry type 0x33, one record).
struct timeline {
  float frame;                 // current frame, fractional
  std::int16_t firstFrame;
  std::int16_t lastFrame;      // frames wrap modulo this value
  std::int16_t frameCount;     // elements of every per-frame key array
};
static_assert(sizeof(timeline) == 10);

// One frame of an object's morph (entry type 0x1E).
struct morphkey {
  float weight;                // 1 at a key; between keys, the way from the previous
  std::uint16_t from;          // object indices blended between
  std::uint16_t to;
  std::uint16_t keyed;         // 1 at a keyed frame
  std::uint8_t extra[8];       // copied, not interpreted
};
static_assert(sizeof(morphkey) == 18);

#pragma pack(pop)
