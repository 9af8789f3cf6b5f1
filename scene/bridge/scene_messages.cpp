// The live edits' dispatch and the edits of nodes, cameras, lights and the ambient colour.
#include <cstring>

#include "base/settings.h"
#include "base/trace.h"
#include "platform/clock.h"
#include "scene/bridge/payload_values.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/runtime/scene_runtime.h"
#include "vxq/bus_status.h"

// Intervals between POSE messages, shared by the nodes of the scene: Glide adds to it and takes
// its mean as the wait until the next message.
FloatRing g_poseIntervals(10);
// Callbacks of the window that shows the scene. Each may be empty and is tested before it is
// called.
SceneWindowHooks g_sceneWindowHooks;

void RedrawSceneView() {
  if (g_sceneWindowHooks.redraw) g_sceneWindowHooks.redraw();
}

namespace {

constexpr vector3 kZero{0.0f, 0.0f, 0.0f};
constexpr vector3 kOne{1.0f, 1.0f, 1.0f};

// Poses are stamped with the time of the last drawn pass where the window supplies it, so messages
// handled between two passes share one time. Without the hook the clock is read.
std::uint32_t PassTime() { return g_sceneWindowHooks.lastPassTime ? g_sceneWindowHooks.lastPassTime() : TimeMs(); }

// Base value, value now and rate of one part of a node's pose.
struct PosePart {
  vector3 nodestate::*value;
  vector3 nodestate::*now;
  vector3 nodestate::*rate;
};
constexpr PosePart kPosition{&nodestate::position, &nodestate::positionNow, &nodestate::positionRate};
constexpr PosePart kRotation{&nodestate::rotation, &nodestate::rotationNow, &nodestate::rotationRate};
constexpr PosePart kScale{&nodestate::scale, &nodestate::scaleNow, &nodestate::scaleRate};

bool IsCameraNode(const node& n) { return n.kind == nodekind::camera; }
bool IsLightNode(const node& n) { return n.kind == nodekind::light || n.kind == nodekind::light2; }

}  // namespace

// Entry point for a message. The path reads scene name, section, then a target and property; its
// elements choose the handler, and the handler reads the payload. Messages for other scenes or
// unknown sections return 0 without a redraw.
int IScene::onMessage() {
  if (!manager || !manager->path) return 0;
  const MessagePath& path = *manager->path;
  const std::string_view e0 = path.view(0, MessagePath::kAbsolute);
  const std::string_view e1 = path.view(1, MessagePath::kAbsolute);
  // A load's framing is followed whatever the table: the records in between are the
  // importer's, even when this scene gets its table during the load.
  if (e0 == name && e1 == "CFG" && path.resolve(0, MessagePath::kFromEnd) == 1) {
    const std::string_view command = manager->getString();
    if (command == "START" || command == "MERGE") loadFraming_ = true;
    if (command == "FINISH") loadFraming_ = false;
    // A load can add or replace records, so names found earlier may point at the wrong index. Both
    // indexes are dropped for any CFG command, not just for FINISH.
    nodeNames_.Invalidate();
    materialNames_.Invalidate();
    return 0;
  }
  if (!HasTable()) return 0;
  // Tracing comes before the name test, so messages meant for other scenes show up too. Paths
  // containing .SHOW. are left out.
  if (g_traceLevel > 0) {
    const char* whole = path.get(0, MessagePath::kJoinedTail);
    if (!std::strstr(whole, ".SHOW.")) TraceMessage("*** %s\n", whole);
  }
  // Between START or MERGE and FINISH no edit is applied, because the records are still being
  // built.
  if (e0 != name || loadFraming_) return 0;
  const std::string_view e2 = path.view(2, MessagePath::kAbsolute);
  const std::string_view e3 = path.view(3, MessagePath::kAbsolute);
  const std::string_view eLast = path.view(0, MessagePath::kFromEnd);
  if (e1 == "RESET") return ResetNodes();
  if (e1 == "NODE") {
    // A fourth element decides between a node and a command. With a scene named S, S.NODE.RESET
    // resets the nodes, while S.NODE.RESET.POS moves a node called RESET.
    if (!e3.empty()) return EditNode(path);
    if (e2 == "RESET") return ResetNodes();
    if (e2 == "UPDATE") return RefreshMeshes();
    return BUS_E_PATH;
  }
  if (e1 == "CURRENT") {
    if (eLast == "CAMERA") return SelectCamera(e1, eLast);
  } else if (e1 == "MATERIAL") {
    return EditMaterial(e1, e2, eLast);
  } else if (e1 == "ENVIRONMENT") {
    if (e2 == "FOG" && eLast == "COLOR") return SetFogColour();
  } else {
    return 0;
  }
  RedrawSceneView();
  return 0;
}

// Puts the nodes back to position 0, rotation 0 and scale 1, at rest. The start time of 0 is also
// a signal: Glide then takes the next POSE at once instead of moving towards it.
int IScene::ResetNodes() {
  for (nodestate& s : table->Records<nodestate>(table->nodeStateEntry)) {
    s.motion = 0;
    s.time = s.startTime = s.endTime = 0;
    s.position = s.positionRate = s.positionNow = kZero;
    s.rotation = s.rotationRate = s.rotationNow = kZero;
    s.scaleRate = kZero;
    s.scale = s.scaleNow = kOne;
    s.local.Identity(1.0f);
    // Clears just this bit; the other state bits of the node survive the reset.
    s.state = static_cast<std::uint16_t>(s.state & ~nodestatebit::localInUse);
  }
  RedrawSceneView();
  return 0;
}

// Rebuilds the group's meshes from the object records. The old meshes are released before new ones
// are made, and the materials are linked afterwards.
int IScene::RefreshMeshes() {
  if (!RendererValid()) return BUS_E_READ;
  render->FiniMeshes(group);
  const auto objects = table->Records<object>(table->objectEntry);
  // The count is passed as 16 bits. Without the limit, 65536 objects would be cast to 0 and no
  // mesh would be made.
  render->InitMeshes(group, objects.data(), static_cast<std::uint16_t>(std::min<std::size_t>(objects.size(), 0xFFFF)));
  SceneRuntime(table).LinkMaterials();
  if (g_sceneWindowHooks.reloadTree) {
    // Reloading the tree may move the selection, so the current node is saved before the hook and
    // put back after it.
    const std::uint16_t currentNode = table->view.currentNode;
    g_sceneWindowHooks.reloadTree();
    table->view.currentNode = currentNode;
  }
  RedrawSceneView();
  return 0;
}

// Finds the node and passes its index to the pose or view edit; HIDE is handled here. The name
// stays in nodeName_, which the later handlers use in their traces, so it must be set before they
// run.
int IScene::EditNode(const MessagePath& path) {
  const int last = path.resolve(0, MessagePath::kFromEnd);
  nodeName_.assign(path.view(2, MessagePath::kAbsolute));
  // A node name may itself contain dots. For S.NODE.Arm.L.POS the last index is 4, and elements 2
  // and 3 are joined to "Arm.L".
  for (int i = 3; i < last; ++i) {
    nodeName_ += '.';
    nodeName_ += path.view(i, MessagePath::kAbsolute);
  }
  const char* property = path.get(0, MessagePath::kFromEnd);
  const auto nodes = table->Records<node>(table->nodeEntry);
  const std::int32_t found = nodeNames_.Find(std::span<const node>(nodes), nodeName_);
  if (found < 0) {
    TraceMessage("IScene: can't find NODE '%s'\n", nodeName_.c_str());
    return 0;
  }
  const auto index = static_cast<std::uint16_t>(found);
  if (g_traceLevel > 1) TraceMessage("IScene: %s.%s.%s\n", path.get(1, MessagePath::kAbsolute), nodeName_.c_str(), property);
  const std::string_view p = property;
  if (p == "DPOS" || p == "POS" || p == "ROT" || p == "SCL" || p == "POSE" || p == "VEL")
    return EditNodePose(property, index);
  if (p == "HIDE") {
    node& n = nodes[index];
    const bool hidden = manager->getByte() != 0;
    n.flags = hidden ? (n.flags | nodeflag::hidden) : (n.flags & ~nodeflag::hidden);
    if (g_sceneWindowHooks.refreshHidden) g_sceneWindowHooks.refreshHidden();
  } else if (p == "FOV" || p == "MULT" || p == "ANGLE" || p == "RANGE" || p == "CLIPNEAR" || p == "CLIPFAR") {
    return EditNodeView(property, index);
  }
  RedrawSceneView();
  return 0;
}

// Applies a pose in two stages: the payload is read into locals and tested, and the state is
// written only if the numbers are finite. A refused message thus leaves the node as it was, never
// half changed.
int IScene::EditNodePose(const char* property, std::uint16_t index) {
  const auto states = table->Records<nodestate>(table->nodeStateEntry);
  if (index >= states.size()) {
    TraceMessage("IScene: NODE '%s' has no motion state\n", nodeName_.c_str());
    return 0;
  }
  const std::string_view p = property;
  // Handed over before a payload reader is made here, since Glide makes its own and must start at
  // the first value.
  if (p == "POSE") return Glide(index);
  nodestate& s = states[index];
  PayloadValues in(*manager);
  if (p == "DPOS") {
    vector3 move = kZero, turn = kZero, grow = kZero;
    in.Vector(move);
    in.Vector(turn);
    in.Vector(grow);
    if (!in.Finite()) {
      TraceMessage("IScene: NODE.%s.%s refused: a value is not a number\n", nodeName_.c_str(), property);
      return 0;
    }
    // The turn is added first, because the move is given in the node's own axes after the turn. A
    // message with both a 90 degree turn and a move therefore travels along the new heading, not
    // the old one.
    s.rotation = s.rotation + turn;
    matrix turned;
    turned.Identity(1.0f);
    turned.SetEuler(s.rotation.x, s.rotation.y, s.rotation.z);
    s.position = s.position + turned.TransformPoint(move);
    s.scale = s.scale + grow;
    // Base and present value are set alike and the rates cleared, so the node jumps to the pose
    // and stays there.
    s.positionNow = s.position;
    s.rotationNow = s.rotation;
    s.scaleNow = s.scale;
    s.positionRate = s.rotationRate = s.scaleRate = kZero;
    s.startTime = s.endTime = PassTime();
    s.motion = 1;
    RedrawSceneView();
    return 0;
  }
  const bool rates = p == "VEL";
  // The payload starts with the part the property names and the others follow in rotation: POS and
  // VEL bring position, rotation, scale; ROT brings rotation, scale, position; SCL brings scale,
  // position, rotation.
  const PosePart* order[3] = {&kPosition, &kRotation, &kScale};
  if (p == "ROT") {
    order[0] = &kRotation, order[1] = &kScale, order[2] = &kPosition;
  } else if (p == "SCL") {
    order[0] = &kScale, order[1] = &kPosition, order[2] = &kRotation;
  }
  vector3 values[3];
  bool present[3];
  for (int i = 0; i < 3; ++i) {
    // Loaded with the present value before reading, while present[] records which parts the
    // message really brought. Absent parts are skipped when writing.
    values[i] = rates ? s.*(order[i]->rate) : s.*(order[i]->value);
    present[i] = in.Vector(values[i]);
  }
  if (!in.Finite()) {
    TraceMessage("IScene: NODE.%s.%s refused: a value is not a number\n", nodeName_.c_str(), property);
    return 0;
  }
  for (int i = 0; i < 3; ++i) {
    if (!present[i]) continue;
    const PosePart& part = *order[i];
    if (rates) {
      s.*part.rate = values[i];
      // The base moves up to where the node is now, so the new rate carries on from there without
      // a jump back to an older base.
      s.*part.value = s.*part.now;
    } else {
      s.*part.value = s.*part.now = values[i];
      s.*part.rate = kZero;
    }
    // The scale is the last part POS and VEL read: the rest of the payload follows it.
    if (order[i] == &kScale && (p == "POS" || rates)) DumpScale(property, values[i]);
  }
  if (rates) {
    const std::uint32_t t = TimeMs();
    // Motion by rate counts from this moment, so all three times are set. Where rates drive the
    // node motion is 4, and where it holds a fixed pose motion is 1.
    s.time = s.startTime = s.endTime = t;
    s.motion = 4;
  } else {
    s.startTime = s.endTime = PassTime();
    s.motion = 1;
  }
  RedrawSceneView();
  return 0;
}

// Moves a node smoothly from pose to pose. It guesses when the next message will come and sets
// rates that reach the new pose by then. If dt is 50 ms and the position is 5 units away, the rate
// is 0.1 units per ms.
int IScene::Glide(std::uint16_t index) {
  nodestate& s = table->Records<nodestate>(table->nodeStateEntry)[index];
  PayloadValues in(*manager);
  const std::uint32_t now = PassTime();
  vector3 values[3] = {s.position, s.rotation, s.scale};
  bool present[3];
  if (s.startTime == 0) {
    // The node's first pose since a load or a reset: there is no previous message to
    // measure an interval from, so the node takes the pose at once.
    for (int i = 0; i < 3; ++i) present[i] = in.Vector(values[i]);
    if (!in.Finite()) {
      TraceMessage("IScene: NODE.%s.POSE refused: a value is not a number\n", nodeName_.c_str());
      return 0;
    }
    const PosePart* parts[3] = {&kPosition, &kRotation, &kScale};
    for (int i = 0; i < 3; ++i) {
      if (!present[i]) continue;
      s.*(parts[i]->value) = s.*(parts[i]->now) = values[i];
      s.*(parts[i]->rate) = kZero;
    }
    if (present[2]) DumpScale("POSE", values[2]);
    s.startTime = s.endTime = now;
    s.motion = 1;
    RedrawSceneView();
    return 0;
  }
  // The signed difference survives a wrap of the 32-bit clock: from 0xFFFFFFFB to 5 it gives 10.
  // Messages within one pass have a gap of 0 and are kept out of the mean, which they would drag
  // down.
  const auto gap = static_cast<std::int32_t>(now - s.startTime);
  if (gap > 1) g_poseIntervals.Average(static_cast<float>(gap));
  const std::uint32_t arrival = now + static_cast<std::uint32_t>(static_cast<std::int64_t>(g_poseIntervals.Mean()));
  const auto dt = static_cast<float>(static_cast<std::int32_t>(arrival - s.time));
  // A dt of zero or less would give infinite or reversed rates. The message is dropped with its
  // payload unread and the start time unchanged, though its gap may already have entered the mean.
  if (dt < 1.0f) {
    TraceMessage("Obsolette message dt = %0.1f ???\n", dt);
    return 0;
  }
  for (int i = 0; i < 3; ++i) present[i] = in.Vector(values[i]);
  if (!in.Finite()) {
    TraceMessage("IScene: NODE.%s.POSE refused: a value is not a number\n", nodeName_.c_str());
    return 0;
  }
  const float perMs = 1.0f / dt;
  // Rates lead from the value now, not from the previous target, so an unfinished movement is bent
  // towards the new pose. A part missing from the payload keeps its earlier target and rate.
  if (present[0]) {
    s.position = values[0];
    s.positionRate = (s.position - s.positionNow).Scale(perMs);
  }
  if (present[1]) {
    s.rotation = values[1];
    // The wrap makes the node turn the short way: from 170 to -170 the plain difference is -340,
    // the wrapped one 20.
    s.rotationRate = (s.rotation - s.rotationNow).Wrap(180.0f).Scale(perMs);
  }
  if (present[2]) {
    s.scale = values[2];
    s.scaleRate = (s.scale - s.scaleNow).Scale(perMs);
    DumpScale("POSE", values[2]);
  }
  // With no mean yet, arrival equals now and the movement ends where it starts.
  s.endTime = static_cast<std::int32_t>(arrival - now) > 0 ? arrival : now;
  s.startTime = now;
  s.motion = 4;
  RedrawSceneView();
  return 0;
}

// Traces the scale and whatever is left of the payload. The trace consumes those bytes, so a
// caller must have read its own values first.
void IScene::DumpScale(const char* property, const vector3& scale) {
  const auto bits = [](float value) {
    std::uint32_t pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
  };
  TraceMessage("??? %s.%s scale : %0.5f %0.5f %0.5f (%X %X %X)\n", nodeName_.c_str(), property, scale.x, scale.y,
               scale.z, bits(scale.x), bits(scale.y), bits(scale.z));
  TraceMessage("??? MessageSize = %d\n", manager->getSize());
  // At most 255 bytes are read, so the last group, at offset 252, still ends inside the buffer.
  // The zeros fill up an incomplete group: with 6 bytes taken, the second group shows two bytes
  // and two zeros.
  std::uint8_t rest[256] = {};
  int taken = 0;
  while (taken < 255 && manager->read(&rest[taken], 1) == 0) ++taken;
  for (int offset = 0; offset < taken; offset += 4) {
    const std::uint8_t* b = rest + offset;
    // The lowest byte comes first. The top byte is made unsigned before the shift, as 0x80 shifted
    // by 24 does not fit a signed int.
    const std::uint32_t word = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    char shown[5];
    // Control characters become dots; a zero byte among them would otherwise cut the text short.
    for (int i = 0; i < 4; ++i) shown[i] = b[i] <= 31 ? '.' : static_cast<char>(b[i]);
    shown[4] = '\0';
    float value;
    std::memcpy(&value, b, sizeof value);
    TraceMessage("??? %04X. %08X = %02X %02X %02X %02X = %s = %04.4e\n", offset, word, b[0], b[1], b[2], b[3], shown,
                 static_cast<double>(value));
  }
}

// Edits the camera or light record that the node links to, not the node. A property that does not
// suit the node's kind is ignored without a trace or a redraw.
int IScene::EditNodeView(const char* property, std::uint16_t index) {
  const node& n = table->Records<node>(table->nodeEntry)[index];
  const std::string_view p = property;
  const bool forCamera = p == "FOV" || p == "CLIPNEAR" || p == "CLIPFAR";
  if (forCamera ? !IsCameraNode(n) : !IsLightNode(n)) return 0;
  const auto cameras = table->Records<camera>(table->cameraEntry);
  const auto lights = table->Records<light>(table->lightEntry);
  // The link is an index into cameras or lights depending on the property, so it is checked
  // against the matching table before either is touched.
  if (n.link >= (forCamera ? cameras.size() : lights.size())) {
    TraceMessage("IScene: NODE '%s' links past its %s records\n", nodeName_.c_str(), forCamera ? "camera" : "light");
    return 0;
  }
  PayloadValues in(*manager);
  const float first = in.Float();
  const float second = p == "ANGLE" || p == "RANGE" ? in.Float() : 0.0f;
  if (!in.Finite()) {
    TraceMessage("IScene: NODE.%s.%s refused: a value is not a number\n", nodeName_.c_str(), property);
    return 0;
  }
  if (forCamera) {
    camera& c = cameras[n.link];
    if (p == "FOV") {
      c.fov = first;
    } else {
      const bool near = p == "CLIPNEAR";
      const std::uint16_t bit = near ? cameraflag::manualNear : cameraflag::manualFar;
      if (near)
        c.nearClip = first;
      else
        c.farClip = first;
      // A positive distance switches the manual clip plane on. Zero or less is stored as well but
      // clears the bit: CLIPNEAR 0 turns the manual near plane off.
      c.flags = static_cast<std::uint16_t>(first > 0.0f ? (c.flags | bit) : (c.flags & ~bit));
    }
  } else {
    light& l = lights[n.link];
    if (p == "MULT") {
      l.intensity = first;
    } else if (p == "ANGLE") {
      l.hotspot = first;
      l.falloff = second;
    } else {
      l.rangeStart = first * scaleUnit;
      l.rangeEnd = second * scaleUnit;
      // Equal or reversed limits leave no range to fade over, so they switch the attenuation off:
      // 10 and 50 enable it, 0 and 0 disable it.
      const bool attenuated = l.rangeStart < l.rangeEnd;
      l.flags = static_cast<std::uint16_t>(attenuated ? (l.flags | lightflag::rangeAttenuation)
                                                      : (l.flags & ~lightflag::rangeAttenuation));
    }
  }
  RedrawSceneView();
  return 0;
}

int IScene::SelectCamera(std::string_view section, std::string_view property) {
  const std::string cameraName = manager->getString();
  const auto cameras = table->Records<camera>(table->cameraEntry);
  // The bound keeps the index within 16 bits and short of kNoIndex, which stands for no record. If
  // several cameras share a name, the first is chosen.
  for (std::size_t i = 0; i < cameras.size() && i < kNoIndex; ++i) {
    if (RecordNameIndex::NameOf(cameras[i]) != cameraName) continue;
    TraceMessage("IScene: %.*s.%s.%.*s\n", static_cast<int>(section.size()), section.data(), cameraName.c_str(),
                 static_cast<int>(property.size()), property.data());
    table->view.currentCamera = static_cast<std::uint16_t>(i);
    if (g_sceneWindowHooks.cameraListChanged) g_sceneWindowHooks.cameraListChanged();
    RedrawSceneView();
    return 0;
  }
  TraceMessage("IScene: can't find CAMERA '%s'\n", cameraName.c_str());
  return 0;
}

// Takes three bytes, red, green and blue, as the ambient colour. It is stored in the first fog
// record if there is one, and the renderer receives it even when there is none.
int IScene::SetFogColour() {
  color ambient{};
  ambient.r = manager->getByte();
  ambient.g = manager->getByte();
  ambient.b = manager->getByte();
  const auto fogs = table->Records<fog>(table->fogEntry);
  if (!fogs.empty()) fogs[0].ambient = ambient;
  if (render) render->SetAmbientColor(ambient);
  RedrawSceneView();
  return 0;
}
