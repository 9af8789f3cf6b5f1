// Freshly made scene records and names cut to their fields.
// Fields of packed records are compared as copies (unary +): gtest would otherwise bind
// references to unaligned memory.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "scene/table/record_defaults.h"
#include "vxq/fixed_text.h"

namespace {

TEST(RecordDefaults, CameraAsListedThenBoundToItsNode) {
  camera c = MakeCamera("Camera01");
  // MakeCamera is checked before anything is changed: both links start at kNoIndex, and nearClip
  // starts at zero.
  EXPECT_EQ(FixedText(c.name), "Camera01");
  EXPECT_FLOAT_EQ(c.fov, 45.0f);
  EXPECT_EQ(+c.node, kNoIndex);
  EXPECT_EQ(+c.target, kNoIndex);
  EXPECT_EQ(+c.nearClip, +0.0f);
  EXPECT_EQ(+c.flags, 0);
  // Flags and target are dirtied first, so the checks after TakeCamera show that it resets them
  // and does not merely leave the fresh values alone.
  c.flags = 3;
  c.target = 2;
  TakeCamera(c, 5, "a node name longer than ten");
  // The field keeps ten characters, so the cut falls inside "name" and not at a word boundary.
  EXPECT_EQ(FixedText(c.name), "a node nam");
  EXPECT_EQ(+c.node, 5);
  EXPECT_EQ(+c.target, kNoIndex);
  EXPECT_EQ(+c.flags, 0);
  EXPECT_FLOAT_EQ(c.nearClip, 1.0f);
  EXPECT_FLOAT_EQ(c.farClip, 0.0f);
  EXPECT_FLOAT_EQ(c.fogNear, 1.0f);
  EXPECT_FLOAT_EQ(c.fogFar, 10000.0f);
  EXPECT_FLOAT_EQ(c.fov, 45.0f);
}

TEST(RecordDefaults, LightIsAWhitePointLightThatIsOn) {
  const light l = MakeLight("Omni");
  EXPECT_EQ(+l.flags, 1);
  EXPECT_FLOAT_EQ(l.intensity, 1.0f);
  EXPECT_EQ(+l.target, -1);
  EXPECT_EQ(+l.node, kNoIndex);
  EXPECT_EQ(+l.colour.r, 255);
  EXPECT_EQ(+l.colour.g, 255);
  EXPECT_EQ(+l.colour.b, 255);
}

TEST(RecordDefaults, MaterialAndBackgroundMaterial) {
  const CMtl m = MakeMaterial("a material name of more than nineteen");
  // Nineteen characters fit, and the nineteenth is the space after "of". The cut does not trim it.
  EXPECT_EQ(FixedText(m.name), "a material name of ");
  EXPECT_EQ(+m.flags, 2u);
  EXPECT_EQ(+m.bitsPerPixel, 8);
  EXPECT_EQ(+m.frames, 1);
  EXPECT_EQ(+m.unused43, 1);
  EXPECT_EQ(+m.framePeriod, 50);
  EXPECT_EQ(m.diffuse.r + m.diffuse.g + m.diffuse.b, 3 * 255);
  EXPECT_EQ(m.specular.r + m.specular.g + m.specular.b, 3 * 255);
  EXPECT_EQ(m.ambient.r + m.ambient.g + m.ambient.b, 0);
  EXPECT_EQ(+m.pixelEntry, kNoIndex);
  // The cast compares the low sixteen bits as unsigned. If the field were held signed, a plain
  // promotion could give a negative value that never equals an unsigned kNoIndex.
  EXPECT_EQ(static_cast<std::uint16_t>(m.paletteEntry), kNoIndex);
  EXPECT_EQ(+m.mapEntry, kNoIndex);
  EXPECT_EQ(+m.extraEntry, kNoIndex);
  const CMtl b = MakeBackgroundMaterial("BGND");
  // 0x22 is the 2 of an ordinary material with 0x20 added.
  EXPECT_EQ(+b.flags, 0x22u);
  EXPECT_EQ(+b.diffuse.r, 150);
  EXPECT_EQ(+b.diffuse.g, 150);
  EXPECT_EQ(+b.diffuse.b, 150);
}

TEST(RecordDefaults, NodeStateAndObject) {
  // Fifty characters go in and forty must come back, so this name overruns the field by ten.
  const node n = MakeNode(std::string(50, 'x'));
  EXPECT_EQ(FixedText(n.name).size(), 40u);
  EXPECT_EQ(+n.kind, nodekind::dummy);
  for (std::uint16_t link : {n.parent, n.nextSibling, n.firstChild, n.link, n.keyEntry, n.hideEntry})
    EXPECT_EQ(link, kNoIndex);
  const nodestate s = MakeNodeState();
  matrix identity;
  identity.Identity();
  // memcmp is stricter than comparing floats: a -0.0 in place of 0.0 would fail here.
  EXPECT_EQ(std::memcmp(&s.base, &identity, sizeof identity), 0);
  EXPECT_EQ(std::memcmp(&s.world, &identity, sizeof identity), 0);
  EXPECT_EQ(std::memcmp(&s.local, &identity, sizeof identity), 0);
  EXPECT_FLOAT_EQ(s.scale.x * s.scale.y * s.scale.z, 1.0f);
  EXPECT_FLOAT_EQ(s.scaleNow.x * s.scaleNow.y * s.scaleNow.z, 1.0f);
  EXPECT_EQ(+s.motion, 0);
  const object o = MakeObject();
  for (std::uint16_t e : {o.vertexEntry, o.faceEntry, o.faceNormEntry, o.normalEntry, o.morphEntry})
    EXPECT_EQ(e, kNoIndex);
  EXPECT_EQ(+o.vertexCount, 0);
}

TEST(FixedText, FullFieldReadsToItsEndOnly) {
  char field[4];
  // SetFixedText gives up the last byte to the terminator, so four bytes hold "abc" and not
  // "abcd".
  SetFixedText(field, "abcdef");
  EXPECT_EQ(FixedText(field), "abc");
  std::memcpy(field, "wxyz", 4);  // no terminator, as in a damaged record
  // Only the array's size can stop this read, since all four bytes are text.
  EXPECT_EQ(FixedText(field), "wxyz");
  // The field still holds "wxyz", so an empty text must write a terminator at the front or the old
  // letters would read back.
  SetFixedText(field, "");
  EXPECT_EQ(FixedText(field), "");
}

}  // namespace
