// A small scene table built entry by entry for the binary 3D file tests: a root, an
// object node with a key and hide track, a camera, a spot light, a mesh whose faces use
// two materials, a terrain with its heights, a timeline, a palette, a fog record, run-time
// node states, an extension stream, and three textured materials (24-bit, 8-bit
// colour-keyed without a palette of its own, 32-bit with alpha) plus a background.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/table/record_defaults.h"
#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

// Builds one complete scene in a CDskTbl for tests that save it and load it again. The small
// helpers each add an entry and hand back its index, and BuildSavedScene stores those indices in
// the records that refer to them. So referenced data is added first: pixels before materials,
// vertices and faces before the object, key matrices before the nodes. Nodes and materials are
// instead named by their position in their own list, so reordering either list means changing the
// numbers that point into it.
template <typename T>
std::uint16_t AddRecords(CDskTbl& table, const std::vector<T>& records, std::uint16_t type) {
  const std::uint16_t index = table.Add(std::uint32_t(records.size()), sizeof(T), type);
  // When Add gives no entry there is nothing to copy into, and the caller receives kNoIndex.
  if (index != kNoIndex) std::memcpy(table.Entry(index)->data, records.data(), records.size() * sizeof(T));
  return index;
}

// Pixels of a smooth picture (JPEG keeps it close), `bytes` per pixel.
inline std::vector<std::uint8_t> SmoothPixels(int width, int height, int bytes) {
  std::vector<std::uint8_t> p(std::size_t(width) * height * bytes);
  // Colour channels rise by 4 per column, 2 per row and 30 per channel. In a 16 x 8 picture the
  // largest value is 40 + 60 + 14 + 60 = 174, so nothing wraps past 255; much larger sizes would.
  // A fourth channel is 0 in the left half and 255 in the right.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < bytes; ++c)
        p[(std::size_t(y) * width + x) * bytes + c] = std::uint8_t(c == 3 ? (x < width / 2 ? 0 : 255)
                                                                          : 40 + x * 4 + y * 2 + c * 30);
  return p;
}

// The whole picture is one record, so the entry's byte size is width x height x bytes per pixel,
// 384 for 16 x 8 at 3 bytes.
inline std::uint16_t AddPixels(CDskTbl& table, const std::vector<std::uint8_t>& pixels) {
  const std::uint16_t index = table.Add(1, std::uint32_t(pixels.size()), kEntryPixels);
  std::memcpy(table.Entry(index)->data, pixels.data(), pixels.size());
  return index;
}

// The size and bit depth are taken as given and must match the bytes already in the pixel entry.
inline CMtl TexturedMaterial(const char* name, std::uint16_t pixels, int width, int height, int bits) {
  CMtl m = MakeMaterial(name);
  m.flags |= mtlflag::textured;
  m.pixelEntry = pixels;
  m.paletteEntry = -1;
  m.width = std::uint16_t(width);
  m.height = std::uint16_t(height);
  m.frames = 1;
  m.bitsPerPixel = std::uint8_t(bits);
  return m;
}

// Expects a pixel entry of 8 x 8 x 4 = 256 bytes.
inline CMtl GlassMaterial(std::uint16_t pixels) {
  CMtl m = TexturedMaterial("Glass", pixels, 8, 8, 32);
  m.flags |= mtlflag::alpha;
  return m;
}

inline void BuildSavedScene(CDskTbl& t) {
  t.Init(64, 64);
  const int frames = 3;
  timeline tl{0, 0, frames - 1, frames};
  t.timelineEntry = AddRecords(t, std::vector<timeline>{tl}, kEntryTimeline);

  std::vector<std::uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = std::uint8_t(i);
  palette[3] = 200;  // index 1: a red-ish grey
  t.paletteEntry = AddRecords(t, palette, kEntryPalette);

  const std::uint16_t rgb = AddPixels(t, SmoothPixels(16, 8, 3));
  std::vector<std::uint8_t> indexed(8 * 8);
  // Index 0 falls on pixels 0, 5, 10 and so on; the others run from 101 to 163, so they never meet
  // 0.
  for (std::size_t i = 0; i < indexed.size(); ++i) indexed[i] = std::uint8_t(i % 5 == 0 ? 0 : 100 + i);
  const std::uint16_t keyed = AddPixels(t, indexed);
  const std::uint16_t rgba = AddPixels(t, SmoothPixels(8, 8, 4));
  CMtl keyedMtl = TexturedMaterial("Keyed", keyed, 8, 8, 8);
  keyedMtl.flags |= mtlflag::alpha;
  t.materialEntry = AddRecords(
      t, std::vector<CMtl>{TexturedMaterial("Wood", rgb, 16, 8, 24), keyedMtl, GlassMaterial(rgba),
                           MakeBackgroundMaterial("Back")},
      kEntryMaterials);

  const std::vector<vector3> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  std::vector<face> faces(3);
  // The first two triangles cover the unit square; the third overlaps them and winds the opposite
  // way.
  const std::uint16_t corners[3][3] = {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(faces[i].vertex, corners[i], sizeof corners[i]);
    std::memset(faces[i].normal, 0xFF, sizeof faces[i].normal);
    // Materials run 1, 0, 1, so the faces are not grouped by material, and the differing first uv
    // value (0, 0.25, 0.5) tells them apart.
    faces[i].material = std::uint8_t(i == 1 ? 0 : 1);
    faces[i].uv[0] = 0.25f * float(i);
  }
  object obj = MakeObject();
  SetFixedText(obj.name, "Box");
  obj.flags |= objectflag::transparent;  // the keyed material is drawn with alpha
  obj.vertexCount = 4;
  obj.faceCount = 3;
  obj.vertexEntry = AddRecords(t, vertices, kEntryVertices);
  obj.faceEntry = AddRecords(t, faces, kEntryFaces);
  t.objectEntry = AddRecords(t, std::vector<object>{obj}, kEntryObjects);

  std::vector<matrix> keys(frames);
  for (int f = 0; f < frames; ++f) {
    keys[f] = {};
    keys[f].m[0][0] = keys[f].m[1][1] = keys[f].m[2][2] = 1;
    // The fourth column holds the translation, so the key moves one unit along x per frame.
    keys[f].m[0][3] = float(f);
  }
  const std::uint16_t keyEntry = AddRecords(t, keys, kEntryKeyMatrices);
  // One byte per frame, with only the middle one set; changing `frames` means changing this list
  // too.
  const std::uint16_t hideEntry = AddRecords(t, std::vector<std::uint8_t>{0, 1, 0}, kEntryHideFlags);

  node root = MakeNode("<World>");
  root.kind = nodekind::root;
  // The tree is chained by position: root 0 leads to its first child 1, then siblings 2 and 3.
  root.firstChild = 1;
  node box = MakeNode("Box.part");
  box.kind = nodekind::object;
  box.parent = 0;
  box.nextSibling = 2;
  box.link = 0;
  box.keyEntry = keyEntry;
  box.hideEntry = hideEntry;
  box.pivot = {0.5f, 0.5f, 0};
  node cam = MakeNode("Cam");
  cam.kind = nodekind::camera;
  cam.parent = 0;
  cam.nextSibling = 3;
  cam.link = 0;
  node lamp = MakeNode("Spot");
  lamp.kind = nodekind::light;
  lamp.parent = 0;
  lamp.link = 0;
  t.nodeEntry = AddRecords(t, std::vector<node>{root, box, cam, lamp}, kEntryNodes);

  camera c = MakeCamera("Cam");
  c.node = 2;
  c.fov = 45;
  t.cameraEntry = AddRecords(t, std::vector<camera>{c}, kEntryCameras);
  light l = MakeLight("Spot");
  l.node = 3;
  l.target = 1;
  l.flags |= lightflag::rangeAttenuation;
  l.rangeStart = 1;
  l.rangeEnd = 9;
  t.lightEntry = AddRecords(t, std::vector<light>{l}, kEntryLights);

  // Six 16-bit heights, matching the 3 columns x 2 rows set below.
  const std::uint16_t heights = AddRecords(t, std::vector<std::int16_t>{1, 2, 3, 4, 5, 6}, kEntryVertices);
  terrain ground{};
  ground.heightEntry = heights;
  ground.columns = 3;
  ground.rows = 2;
  ground.width = 10;
  ground.depth = 5;
  ground.heightScale = 0.5f;
  t.terrainEntry = AddRecords(t, std::vector<terrain>{ground}, kEntryTerrains);

  fog f{};
  f.enabled = 1;
  f.ambient = {30, 40, 50};
  t.fogEntry = AddRecords(t, std::vector<fog>{f}, kEntryFog);
  t.extEntry = t.Add(1, kExtensionBlockSize, kEntryExtension);
  // Run-time states come last, as the runtime adds them after the tag entries.
  t.SyncEnv(0);
  t.SyncView(0);
  t.SyncDirectory(0);
  // One state for each of the four nodes above.
  t.nodeStateEntry = AddRecords(t, std::vector<nodestate>(4, MakeNodeState()), kEntryNodeStates);
  t.Entry(t.nodeStateEntry)->flags |= kEntryNotStoredData;
  t.view.currentNode = 1;
  t.env.ambientBoost = 0;
}
