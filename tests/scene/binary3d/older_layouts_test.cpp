// Older binary 3D files built byte by byte: their node, camera, light, environment, fog
// and material records come back in the current layouts with the values the older
// layouts imply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "record_stream.h"
#include "scene/binary3d/older_layouts.h"
#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

std::vector<std::uint8_t> OldNode(std::uint32_t size, const char* name, std::uint8_t kind, std::uint16_t parent,
                                  std::uint16_t child, std::uint16_t link, std::uint16_t keys) {
  std::vector<std::uint8_t> r(size);
  std::memcpy(r.data(), name, std::strlen(name));
  r[22] = kind;
  PutValue<std::uint16_t>(r, 23, parent);
  PutValue<std::uint16_t>(r, 25, kNoIndex);
  PutValue<std::uint16_t>(r, 27, child);
  PutValue<std::uint16_t>(r, 29, link);
  const float sphere[4] = {1, 2, 3, 4}, pivot[3] = {5, 6, 7};
  Put(r, 31, sphere, sizeof sphere);
  Put(r, 47, pivot, sizeof pivot);
  PutValue<float>(r, 59, 8.5f);
  PutValue<std::uint16_t>(r, 65, keys);
  return r;
}

std::vector<std::uint8_t> OldCamera(std::uint32_t size) {
  std::vector<std::uint8_t> r(size);
  std::memcpy(r.data(), "Eye", 3);
  const float eye[3] = {1, 2, 3}, ahead[3] = {1, 3, 3};
  Put(r, 11, eye, sizeof eye);
  Put(r, 23, ahead, sizeof ahead);
  PutValue<float>(r, 35, 15.0f);
  PutValue<float>(r, 39, 60.0f);
  PutValue<std::uint16_t>(r, 43, 1);
  PutValue<std::uint16_t>(r, 45, kNoIndex);
  if (size == 63) {
    const float clips[4] = {2, 500, 3, 400};
    Put(r, 47, clips, sizeof clips);
  }
  return r;
}

// The whole data block of an entry.
std::span<const std::uint8_t> BlockOf(const CDskTbl& table, std::uint16_t index) {
  const CDskEntry* e = table.Exists(index) ? table.Entry(index) : nullptr;
  return e ? std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(e->data), e->bytes)
           : std::span<const std::uint8_t>();
}

// The environment block of older files: boost 0.25 at 28, frame time at 36.
std::vector<std::uint8_t> OldEnvironment(float boost) {
  std::vector<std::uint8_t> r(56);
  PutValue<std::int32_t>(r, 0, 7);
  PutValue<float>(r, 28, boost);
  PutValue<float>(r, 36, 40.0f);
  PutValue<std::int32_t>(r, 52, 9);
  return r;
}

struct OlderCase {
  std::uint32_t nodeSize;
  std::uint32_t cameraSize;
};

class OlderRecords : public ::testing::TestWithParam<OlderCase> {};

TEST_P(OlderRecords, ConvertIntoCurrentLayouts) {
  const OlderCase c = GetParam();
  std::vector<std::uint8_t> root = OldNode(c.nodeSize, "<World>", nodekind::root, kNoIndex, 1, kNoIndex, kNoIndex);
  std::vector<std::uint8_t> eye = OldNode(c.nodeSize, "Eye", nodekind::camera, 0, kNoIndex, 0, 5);
  if (c.nodeSize == 213) {
    eye[63] = 0x05;  // hidden and a no-scale bit
    PutValue<std::uint16_t>(eye, 67, 6);
  }
  std::vector<std::uint8_t> nodes = root;
  nodes.insert(nodes.end(), eye.begin(), eye.end());
  std::vector<std::uint8_t> lamp(20);
  std::memcpy(lamp.data(), "Lamp", 4);
  PutValue<float>(lamp, 13, 0.75f);  // intensity
  RecordStream s;
  s.Banner().Slots(0)
      .OldEntry(0, 5, 0x3C, Directory(0, {{13, 1}, {10, 2}, {14, 3}, {26, 4}}))
      .OldEntry(1, 2, 0x20, nodes)
      .OldEntry(2, 1, 0x21, OldCamera(c.cameraSize))
      .OldEntry(3, 1, 0x22, lamp)
      .OldEntry(4, 1, 0x24, {30, 30, 30})
      .OldEntry(5, 1, 0x0C, std::vector<std::uint8_t>(sizeof(matrix)))
      .OldEntry(6, 1, 0x01, {0})
      .Record(75, OldEnvironment(0.25f))
      .End();
  CDskTbl table;
  ASSERT_EQ(table.Load("", &s.bytes), 1);

  const auto n = table.Records<node>(table.nodeEntry);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(FixedText(n[1].name), "Eye");
  EXPECT_EQ(+n[1].kind, nodekind::camera);
  EXPECT_EQ(+n[1].parent, 0);
  EXPECT_EQ(+n[0].firstChild, 1);
  EXPECT_EQ(+n[1].link, 0);
  EXPECT_EQ(+n[1].radius, 4.0f);
  EXPECT_EQ(+n[1].pivot.z, 7.0f);
  EXPECT_EQ(+n[1].depthKey, 8.5f);
  EXPECT_EQ(+n[1].keyEntry, 5);
  if (c.nodeSize == 67) {
    EXPECT_EQ(+n[1].flags, nodeflag::cullTest);
    EXPECT_EQ(+n[1].hideEntry, kNoIndex);
  } else {
    EXPECT_EQ(+n[1].flags, 0x05u | nodeflag::cullTest);
    EXPECT_EQ(+n[1].hideEntry, 6);
  }

  const auto cam = table.Records<camera>(table.cameraEntry);
  ASSERT_EQ(cam.size(), 1u);
  EXPECT_EQ(+cam[0].eyePosition.y, 2.0f);
  EXPECT_EQ(+cam[0].fov, 60.0f);
  EXPECT_EQ(+cam[0].node, 1);
  EXPECT_EQ(+cam[0].target, kNoIndex);
  const float expected[4] = {1, 0, 1, 10000};
  const float clips[4] = {2, 500, 3, 400};
  const float* want = c.cameraSize == 47 ? expected : clips;
  EXPECT_EQ(+cam[0].nearClip, want[0]);
  EXPECT_EQ(+cam[0].farClip, want[1]);
  EXPECT_EQ(+cam[0].fogNear, want[2]);
  EXPECT_EQ(+cam[0].fogFar, want[3]);

  // A short light is padded with zeros: a white point light that is on.
  const auto l = table.Records<light>(table.lightEntry);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(FixedText(l[0].name), "Lamp");
  EXPECT_EQ(+l[0].flags, lightflag::on);
  EXPECT_EQ(+l[0].intensity, 0.75f);
  EXPECT_EQ(+l[0].node, 0);
  EXPECT_EQ(+l[0].target, -1);
  EXPECT_EQ(+l[0].colour.r, 255);

  // No fog record: one is made, and the ambient colour brightened once (30 -> 86).
  const auto f = table.Records<fog>(table.fogEntry);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(+f[0].enabled, 1);
  EXPECT_EQ(+table.env.fogOn, 0);
  EXPECT_EQ(+f[0].ambient.r, 86);
  EXPECT_EQ(+f[0].ambient.b, 86);
  EXPECT_EQ(+table.env.ambientBoost, 0.0f);
  EXPECT_EQ(+table.env.frameTime, 40.0f);
  EXPECT_EQ(+table.env.rateCheck, 1);
  EXPECT_EQ(+table.env.value2, 7);
  EXPECT_EQ(+table.env.value7, 9);

  // Saved and loaded again, nothing is brightened a second time.
  std::vector<std::uint8_t> again;
  ASSERT_EQ(table.Save("", &again), 1);
  CDskTbl reloaded;
  ASSERT_EQ(reloaded.Load("", &again), 1);
  EXPECT_EQ(reloaded.Records<fog>(reloaded.fogEntry)[0].ambient.r, 86);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OlderRecords,
                         ::testing::Values(OlderCase{67, 47}, OlderCase{213, 63}));

TEST(OlderFog, ConvertsModeValuesAndColour) {
  std::vector<std::uint8_t> old(36);
  PutValue<std::uint32_t>(old, 0, 1);
  PutValue<std::uint32_t>(old, 4, 7);
  PutValue<std::uint32_t>(old, 8, 9);
  PutValue<float>(old, 12, 0.5f);
  PutValue<float>(old, 16, 1e30f);
  PutValue<float>(old, 20, std::numeric_limits<float>::quiet_NaN());
  RecordStream s;
  s.Banner().Slots(0)
      .OldEntry(0, 3, 0x3C, Directory(0, {{27, 1}, {26, 2}}))
      .OldEntry(1, 1, 0x25, old)
      .OldEntry(2, 1, 0x24, {10, 20, 30})
      .Record(75, OldEnvironment(std::numeric_limits<float>::infinity()))
      .End();
  CDskTbl table;
  ASSERT_EQ(table.Load("", &s.bytes), 1);
  ASSERT_EQ(+table.Entry(table.fogEntry)->bytes, sizeof(fog));
  const fog& f = table.Records<fog>(table.fogEntry)[0];
  EXPECT_EQ(+table.fogEntry, 1);
  EXPECT_EQ(+table.env.fogOn, 1);
  EXPECT_EQ(+f.oldValue1, 7u);
  EXPECT_EQ(+f.oldValue2, 9u);
  EXPECT_EQ(+f.colour.r, 127);
  EXPECT_EQ(+f.colour.g, 255);
  EXPECT_EQ(+f.colour.b, 0);
  // An infinite boost is taken as full: the ambient colour becomes white.
  EXPECT_EQ(+f.ambient.r, 255);
  EXPECT_EQ(+f.ambient.b, 255);
}

TEST(OlderPalette, NearestIndexPrefersLowerOnTiesAndKeepsParity) {
  std::vector<std::uint8_t> palette(768, 0);
  auto set = [&](int entry, std::uint8_t v) { palette[3 * entry] = palette[3 * entry + 1] = palette[3 * entry + 2] = v; };
  for (int i = 0; i < 256; ++i) set(i, 250);
  set(10 + 100, 120);  // l = 100 (even), 20 away from 100 in each channel
  set(10 + 60, 80);    // l = 60 (even), as far: of two ties the lower wins
  set(10 + 101, 101);  // l = 101 (odd), distance 3 from 100: close enough to stop there
  set(10 + 51, 100);   // l = 51 (odd), exact, but the search stopped at 101
  set(10 + 151, 30);   // l = 151 (odd)
  struct Case {
    std::uint8_t value;
    int parity;
    std::uint8_t expected;
  } cases[] = {{100, 0, 60}, {100, 1, 101}, {30, 1, 151}, {250, 0, 244}, {250, 1, 245}};
  for (const Case& c : cases)
    EXPECT_EQ(NearestOldPaletteIndex(palette.data(), c.value, c.value, c.value, c.parity), +c.expected)
        << int(c.value) << " parity " << c.parity;
}

std::vector<std::uint8_t> OldMaterial(const char* name, std::uint8_t kind, bool keyed, std::int32_t a,
                                      std::int32_t width, std::int32_t height, const char* text) {
  std::vector<std::uint8_t> m(707);
  std::memcpy(m.data(), name, std::strlen(name));
  PutValue<std::int32_t>(m, 17, a);
  PutValue<std::int32_t>(m, 25, -1);
  m[31] = kind;
  m[32] = keyed ? 1 : 0;
  PutValue<std::int32_t>(m, 37, width);
  PutValue<std::int32_t>(m, 41, height);
  PutValue<std::uint16_t>(m, 47, 100);  // frame period
  m[57] = 70;                           // self-illumination, x 4 kept to 8 bits
  m[61] = 11;
  m[64] = 22;
  std::memcpy(m.data() + 67, text, std::strlen(text));
  PutValue<std::int32_t>(m, 683, -1);
  PutValue<std::int32_t>(m, 687, -1);
  return m;
}

TEST(OlderMaterials, ConvertWithColourMapsAndSkyHalves) {
  std::vector<std::uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = std::uint8_t(i);
  std::vector<std::uint8_t> texture(256 * 256, 3);
  std::vector<std::uint8_t> sky(64 * 240);
  for (int y = 0; y < 240; ++y) std::memset(sky.data() + y * 64, y, 64);
  std::vector<std::uint8_t> materials = OldMaterial("Brick", 1, true, 3, 8, 8, "");
  const std::vector<std::uint8_t> back = OldMaterial("Back", 3, false, 4, 64, 240, "CLOUD_SKY");
  materials.insert(materials.end(), back.begin(), back.end());
  RecordStream s;
  s.Banner().Slots(0)
      .OldEntry(0, 3, 0x3C, Directory(0, {{18, 1}, {25, 2}}))
      .OldEntry(1, 2, 0x28, materials)
      .OldEntry(2, 1, 0x2A, palette)
      .OldEntry(3, 1, 0x29, texture)
      .OldEntry(4, 1, 0x29, sky)
      .End();
  CDskTbl table;
  ASSERT_EQ(table.Load("", &s.bytes), 1);
  ASSERT_EQ(+table.Entry(table.materialEntry)->type, kEntryMaterials);
  const auto m = table.Records<CMtl>(table.materialEntry);
  ASSERT_EQ(m.size(), 2u);

  EXPECT_EQ(FixedText(m[0].name), "Brick");
  EXPECT_EQ(+m[0].flags, 2u | mtlflag::alpha | mtlflag::textured);
  EXPECT_EQ(+m[0].width, 256);  // textured materials other than the last are 256 x 256
  EXPECT_EQ(+m[0].height, 256);
  EXPECT_EQ(+m[0].pixelEntry, 3);
  EXPECT_EQ(+m[0].self, std::uint8_t(70 * 4));
  EXPECT_EQ(+m[0].ambient.r, 11);
  EXPECT_EQ(+m[0].diffuse.r, 22);
  EXPECT_EQ(+m[0].framePeriod, 100);
  EXPECT_EQ(+m[0].frames, 1);
  EXPECT_EQ(+m[0].bitsPerPixel, 8);
  const auto map0 = BlockOf(table, m[0].mapEntry);
  ASSERT_EQ(map0.size(), 256u);
  EXPECT_EQ(map0[0], 0);   // the key stays
  EXPECT_EQ(map0[25], 15);  // values from 20 move down by 10
  // Values below 20 take the nearest odd index l whose colour l + 10 is closest.
  EXPECT_EQ(map0[5], 11);  // grey 5 -> nearest odd l among entries 21.. : l = 11 (entry 21)

  EXPECT_EQ(+m[1].flags, 2u | mtlflag::background | mtlflag::textured);
  EXPECT_EQ(+m[1].width, 64);
  EXPECT_EQ(+m[1].height, 480);
  const auto map1 = BlockOf(table, m[1].mapEntry);
  ASSERT_EQ(map1.size(), 256u);
  for (std::uint8_t v : map1) ASSERT_EQ(v % 2, 0);
  const auto pixels = BlockOf(table, m[1].pixelEntry);
  ASSERT_EQ(pixels.size(), 64u * 480u);
  EXPECT_EQ(pixels[0], 120);         // the lower half of the doubled picture comes first
  EXPECT_EQ(pixels[240 * 64], 0);    // then the upper half
  EXPECT_EQ(pixels[479 * 64], 119);

  // The scene palette moves down by ten entries from entry 10 on.
  const auto p = BlockOf(table, table.paletteEntry);
  EXPECT_EQ(p[10 * 3], 20);
  EXPECT_EQ(p[245 * 3], 255);
  EXPECT_EQ(p[9 * 3], 9);
}

TEST(OlderMaterials, PaletteSlotNamingTheMaterialsIsNotConverted) {
  // The materials' own entry cannot serve as the scene palette: the conversion frees it.
  std::vector<std::uint8_t> materials = OldMaterial("Brick", 1, true, 3, 8, 8, "");
  materials.resize(2 * materials.size(), 0);
  RecordStream s;
  s.Banner().Slots(0).OldEntry(0, 3, 0x3C, Directory(0, {{18, 1}, {25, 1}})).OldEntry(1, 2, 0x28, materials).End();
  CDskTbl table;
  ASSERT_EQ(table.Load("", &s.bytes), 1);
  EXPECT_NE(+table.Entry(1)->type, kEntryMaterials);
}

}  // namespace
