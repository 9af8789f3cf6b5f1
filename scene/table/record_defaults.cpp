/*
 * Gives new scene records their starting values by zeroing them and then setting the fields whose
 * default is not zero. Links need this most, since 0 is a valid index and would point at the first
 * record. TakeCamera differs by overwriting chosen fields of a record that already exists.
 */
#include "scene/table/record_defaults.h"

#include "vxq/fixed_text.h"

node MakeNode(std::string_view name) {
  node n{};
  SetFixedText(n.name, name);
  n.kind = nodekind::dummy;
  n.parent = n.nextSibling = n.firstChild = n.link = kNoIndex;
  n.keyEntry = n.hideEntry = kNoIndex;
  return n;
}

nodestate MakeNodeState() {
  nodestate s{};
  s.scale = s.scaleNow = {1.0f, 1.0f, 1.0f};
  s.base.Identity();
  s.world.Identity();
  s.local.Identity();
  return s;
}

object MakeObject() {
  object o{};
  o.vertexEntry = o.faceEntry = o.faceNormEntry = o.normalEntry = o.morphEntry = kNoIndex;
  return o;
}

camera MakeCamera(std::string_view name) {
  camera c{};
  SetFixedText(c.name, name);
  c.fov = 45.0f;
  c.node = c.target = kNoIndex;
  return c;
}

// The field of view is not touched, so the record keeps the one it had.
void TakeCamera(camera& record, std::uint16_t nodeIndex, std::string_view name) {
  SetFixedText(record.name, name);
  record.node = nodeIndex;
  record.target = kNoIndex;
  record.nearClip = 1.0f;
  record.farClip = 0.0f;
  record.fogNear = 1.0f;
  record.fogFar = 10000.0f;
  record.flags = 0;
}

light MakeLight(std::string_view name) {
  light l{};
  SetFixedText(l.name, name);
  l.flags = lightflag::on;
  l.intensity = 1.0f;
  l.node = kNoIndex;
  // This field marks none with -1, unlike node, which uses kNoIndex.
  l.target = -1;
  l.colour = {255, 255, 255};
  return l;
}

CMtl MakeMaterial(std::string_view name) {
  CMtl m{};
  SetFixedText(m.name, name);
  m.frames = 1;
  m.unused43 = 1;
  m.framePeriod = 50;
  m.bitsPerPixel = 8;
  m.specular = m.diffuse = {255, 255, 255};
  m.pixelEntry = m.mapEntry = m.extraEntry = kNoIndex;
  m.paletteEntry = -1;
  m.flags = 2;
  return m;
}

CMtl MakeBackgroundMaterial(std::string_view name) {
  CMtl m = MakeMaterial(name);
  m.diffuse = {150, 150, 150};
  // Added with |= so the flags set by MakeMaterial remain.
  m.flags |= mtlflag::background;
  return m;
}
