// DATA.NODE records: a node's kind and the record it takes, its hierarchy, transform,
// flags, and the values of its camera or light.
#include <algorithm>
#include <string>

#include "base/trace.h"
#include "scene/importer/imp_vxq.h"
#include "scene/table/record_defaults.h"
#include "vxq/fixed_text.h"

namespace {

// The node kind named by a TYPE record.
std::uint8_t KindOf(std::string_view type) {
  // The name must match in full and in this case; any other type gives 0, and TakeRecord stores
  // that as the kind.
  if (type == "DUMMY") return nodekind::dummy;
  if (type == "CAMERA") return nodekind::camera;
  if (type == "OBJECT") return nodekind::object;
  if (type == "LIGHT") return nodekind::light;
  if (type == "TARGET") return nodekind::target;
  return 0;
}

// Takes parts from `first` up to but not including `end`; an empty range gives an empty string.
std::string Join(const std::vector<std::string_view>& parts, std::size_t first, std::size_t end) {
  std::string out;
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) out += '.';
    out += parts[i];
  }
  return out;
}

}  // namespace

// Finds the node that the path names, makes it current, then passes the payload to HandleLock or
// HandleNodeProperty. A name without a node is traced and its payload stays unread.
void CImpVXQ::HandleNode(const PathParts& path, PayloadReader& in) {
  // DATA.NODE.name.property or DATA.NODE.name.LOCK.axis; a name may hold dots.
  constexpr std::size_t kNameStart = 2;
  const std::size_t last = path.size() - 1;
  // The size test keeps a node that is itself named LOCK usable: DATA.NODE.LOCK.POS has 4 parts,
  // so it is property POS of node LOCK.
  const bool lock = path.size() > kNameStart + 2 && path[last - 1] == "LOCK";
  // For DATA.NODE.arm.left.LOCK.POS, last is 5 and nameEnd is 4, so parts 2 and 3 give the name
  // "arm.left".
  const std::size_t nameEnd = lock ? last - 1 : last;
  // A node's records come one after the other: its name is looked up once for them all.
  std::string joined;
  // A name of one part is viewed in place. A dotted name is a view into `joined`, which therefore
  // has to outlive `name`.
  const std::string_view name =
      nameEnd == kNameStart + 1 ? path[kNameStart] : (joined = Join(path, kNameStart, std::max(nameEnd, kNameStart)));
  const std::uint16_t index = load_.nodeNames.FindRepeated(name);
  if (index == kNoIndex || !NodeAt(index)) {
    TraceMessage("CImpVXQ:: can't find node name %s\n", std::string(name).c_str());
    return;
  }
  // Set before the dispatch, because HandleNodeProperty takes its node from here and not from a
  // parameter.
  load_.current.node = index;
  if (lock) {
    HandleLock(index, path[last], in);
  } else {
    HandleNodeProperty(name, path[last], in);
  }
}

// Flags are only added: a zero bit in the payload byte does not clear a lock set earlier.
void CImpVXQ::HandleLock(std::uint16_t index, std::string_view axis, PayloadReader& in) {
  std::uint32_t firstBit;
  if (axis == "POS") {
    firstBit = nodeflag::lockPositionX;
  } else if (axis == "ROT") {
    firstBit = nodeflag::lockRotationX;
  } else if (axis == "SCL") {
    firstBit = nodeflag::lockScaleX;
  } else {
    return;
  }
  // Multiplying shifts the three low bits up to the group's first flag, so the X, Y and Z flags of
  // a group must be adjacent bits. If firstBit were 8, a byte of 5 would give 40, the first and
  // third flags.
  NodeAt(index)->flags |= (in.U8() & 7u) * firstBit;
}

void CImpVXQ::HandleNodeProperty(std::string_view name, std::string_view property, PayloadReader& in) {
  const std::uint16_t index = load_.current.node;
  node& n = *NodeAt(index);
  nodestate* state = NodeStateAt(index);
  // Tracks are counted from the load's first node: with firstNode 10, node 12 uses keys[2]. Past
  // the end of the list there are none.
  NodeKeys* keys = index - load_.ranges.firstNode < static_cast<int>(load_.keys.size()) ? &load_.keys[index - load_.ranges.firstNode] : nullptr;

  if (property == "TYPE") {
    TakeRecord(index, name, in.Str());
  } else if (property == "TARGET") {
    // The target goes to the camera or light that TakeRecord took last, so a node's TYPE record
    // has to come before its TARGET, and likewise before RANGE, MULT and FOV.
    const std::uint16_t target = FindNewNode(in.Str());
    if (n.kind == nodekind::camera) {
      if (camera* c = CameraAt(load_.current.camera)) c->target = target;
    } else if (n.kind == nodekind::light) {
      // The light's field is signed: kNoIndex (0xFFFF) becomes -1, the value TakeRecord starts it
      // with.
      if (light* l = LightAt(load_.current.light)) l->target = static_cast<std::int16_t>(target);
    }
  } else if (property == "PARENT") {
    // The payload order is parent, next sibling, first child; each read moves the reader on, so
    // these lines cannot be swapped.
    n.parent = FindNewNode(in.Str());
    n.nextSibling = FindNewNode(in.Str());
    n.firstChild = FindNewNode(in.Str());
  } else if (property == "LMAT") {
    matrix m;
    // BuildKeyMatrices later starts from this matrix, both for nodes with tracks and for those
    // without.
    if (state && in.Raw(&m, sizeof m)) state->base = m;
  } else if (property == "DMAT") {
    matrix m;
    if (state && in.Raw(&m, sizeof m)) {
      state->local = m;
      state->rotation = m.GetEuler();
      state->position = m.GetColumn(3);
      state->state |= nodestatebit::localInUse;
    }
  } else if (property == "POS") {
    // All three vectors are read before the state is tested, so the payload is consumed either
    // way.
    const vector3 position = in.Vec3();
    const vector3 rotation = in.Vec3();
    const vector3 scale = in.Vec3();
    if (!state) return;
    state->position = position;
    state->rotation = rotation;
    state->scale = scale;
    state->local.SetTranslation(position);
    state->local.SetEuler(rotation.x, rotation.y, rotation.z);
    // Scale multiplies into what the matrix already holds, so it has to follow SetEuler.
    state->local.Scale(scale);
    state->state |= nodestatebit::localInUse;
  } else if (property == "TROT" || property == "TMOV" || property == "TSCL") {
    if (!keys) return;
    std::vector<vector3>& track = property == "TROT" ? keys->rotation : property == "TMOV" ? keys->position : keys->scale;
    ReadKeyTrack(track, in);
  } else if (property == "THIDE") {
    ReadHideTrack(index, in);
  } else if (property == "HIDE") {
    in.U8();
    n.flags |= nodeflag::hidden;
  } else if (property == "PIVOT") {
    n.pivot = in.Vec3();
  } else if (property == "RANGE") {
    light* l = n.kind == nodekind::light ? LightAt(load_.current.light) : nullptr;
    if (!l) return;
    l->rangeStart = in.F32();
    l->rangeEnd = in.F32();
    // Range attenuation applies when the range is a real interval, as a live RANGE edit sets it.
    l->flags = l->rangeStart < l->rangeEnd ? l->flags | lightflag::rangeAttenuation : l->flags & ~lightflag::rangeAttenuation;
  } else if (property == "MULT") {
    if (light* l = n.kind == nodekind::light ? LightAt(load_.current.light) : nullptr) l->intensity = in.F32();
  } else if (property == "FOV") {
    if (camera* c = n.kind == nodekind::camera ? CameraAt(load_.current.camera) : nullptr) c->fov = in.F32();
  } else if (!HandleMesh(name, property, in)) {
    // Reached only for a property HandleMesh does not list. A mesh property that arrives with no
    // current object is dropped without this message.
    TraceMessage("CImpVXQ:: unknown tag 'NODE.%s.%s'\n", std::string(name).c_str(), std::string(property).c_str());
  }
}

// Hands out the load's reserved camera, light and object records in the order TYPE records arrive.
// With nextLight 4 and lightEnd 6, two lights take records 4 and 5; a third node only gets its
// kind.
void CImpVXQ::TakeRecord(std::uint16_t index, std::string_view name, std::string_view type) {
  node& n = *NodeAt(index);
  n.kind = KindOf(type);
  if (n.kind == nodekind::camera && load_.ranges.nextCamera < load_.ranges.cameraEnd) {
    if (camera* c = CameraAt(load_.ranges.nextCamera)) {
      TakeCamera(*c, index, name);
      load_.current.camera = load_.ranges.nextCamera++;
    }
  } else if (n.kind == nodekind::light && load_.ranges.nextLight < load_.ranges.lightEnd) {
    if (light* l = LightAt(load_.ranges.nextLight)) {
      SetFixedText(l->name, name);
      l->node = index;
      // These defaults hold until TARGET, MULT or RANGE records for the light replace them.
      l->target = -1;
      l->intensity = 1.0f;
      l->flags = lightflag::on;
      l->colour = {255, 255, 255};
      load_.current.light = load_.ranges.nextLight++;
    }
  } else if (n.kind == nodekind::object && load_.ranges.nextObject < load_.ranges.objectEnd) {
    if (object* o = ObjectAt(load_.ranges.nextObject)) {
      n.link = load_.ranges.nextObject;
      o->morphEntry = kNoIndex;
      SetFixedText(o->name, name);
      // The mesh records that follow fill this object, since HandleMesh looks it up through
      // current.object.
      load_.current.object = load_.ranges.nextObject++;
    }
  }
}
