// The record order of a saved scene: INFO counts and names, CURRENT view state, the
// ENVIRONMENT, the materials, then every node with its records.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/settings.h"
#include "base/trace.h"
#include "platform/ascii_case.h"
#include "platform/saturating_int.h"
#include "scene/record_file/file_inp_records.h"
#include "scene/writer/scene_write_parts.h"
#include "vxq/fixed_text.h"

namespace {

// Walks the tables of a scene and sends its records to one sink in a fixed order, with
// WriteSceneTo building a SceneWriter and running Write once. Write sets ordinary_ before any
// section, because the counts, the material loop and the meshes depend on it. Marks open a
// material or node context and dots close it, so the records between them belong to that item.
// Failed record writes and failed images are remembered and reported at the end, while a failed
// mesh stops the walk at once. Encoded images collect in the caller's vector.
constexpr std::uint32_t kLockBits = 0x1FFu << 16;  // bits 16-24: position, rotation, scale x, y, z
constexpr float kPivotThreshold = 0.001f;

// The records of an entry that a node names, when the entry holds that type.
template <typename T>
std::span<const T> NamedRecords(const CDskTbl& table, std::uint16_t index, std::uint16_t type) {
  // Index 0 means no entry, and only the low byte of the entry's type is compared. A wrong type
  // gives an empty span, which callers treat like a node without keys or hide bytes.
  const CDskEntry* e = index != 0 && table.Exists(index) ? table.Entry(index) : nullptr;
  return e && (e->type & 0xFF) == type ? table.Records<T>(index) : std::span<const T>();
}

template <typename T>
const T* At(std::span<const T> records, std::uint32_t index) {
  // Links between tables go through this check, so an index past the end becomes a null pointer
  // instead of a read outside the span.
  return index < records.size() ? &records[index] : nullptr;
}

// An empty result marks a kind without a type name; WriteNode then leaves out the node's body.
std::string_view TypeName(std::uint8_t kind) {
  switch (kind) {
    case nodekind::object: return "OBJECT";
    case nodekind::camera: return "CAMERA";
    case nodekind::target: return "TARGET";
    case nodekind::light: return "LIGHT";
    case nodekind::dummy:
    case nodekind::root: return "DUMMY";
    default: return "";
  }
}

// The smallest byte whose percentage (byte x 100 / 255, as the importer reads it) is
// `percent`.
std::uint8_t TransparencyByte(std::uint8_t percent) {
  const std::uint32_t p = std::min<std::uint32_t>(percent, 100);
  // Adding 99 rounds the division up: 50 gives 12849 / 100 = 128, which reads back as 50, while
  // 127 would read back as 49.
  return static_cast<std::uint8_t>((p * 255 + 99) / 100);
}

class SceneWriter {
 public:
  SceneWriter(CDataFile& file, CDskTbl& table, std::string_view sceneName, std::vector<SceneImage>& images)
      : sink_(file), table_(table), sceneName_(sceneName), images_(images) {}

  bool Write() {
    const auto materials = table_.Records<CMtl>(table_.materialEntry);
    // The last material is the background, which WriteEnvironment handles, so it is left out of
    // the count, the names and the material loop. The empty case is tested first because the
    // subtraction would wrap.
    ordinary_ = materials.empty() ? 0 : materials.size() - 1;
    WriteInfo();
    WriteCurrent();
    WriteEnvironment();
    for (std::size_t m = 0; m < ordinary_; ++m) WriteMaterial(materials[m]);
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
      if (!WriteNode(i)) return false;
    }
    // Sink and image failures surface only here; the records after such a failure are still
    // attempted.
    return !sink_.Failed() && !imageFailed_;
  }

 private:
  void WriteInfo() {
    const auto materials = table_.Records<CMtl>(table_.materialEntry);
    RecordPayload m;
    m.u16(static_cast<std::uint16_t>(ordinary_));
    for (std::size_t i = 0; i < ordinary_; ++i) m.str(FixedText(materials[i].name));
    sink_.Record("INFO.MATERIAL", m);
    RecordPayload l;
    l.u16(static_cast<std::uint16_t>(lights_.size()));
    for (const light& x : lights_) l.str(FixedText(x.name));
    sink_.Record("INFO.LIGHT", l);
    sink_.Record("INFO.OBJECT", RecordPayload().u16(static_cast<std::uint16_t>(objects_.size())));
    RecordPayload n;
    n.u16(static_cast<std::uint16_t>(nodes_.size()));
    for (const node& x : nodes_) n.str(FixedText(x.name));
    sink_.Record("INFO.NODE", n);
    RecordPayload c;
    c.u16(static_cast<std::uint16_t>(cameras_.size()));
    for (const camera& x : cameras_) c.str(FixedText(x.name));
    sink_.Record("INFO.CAMERA", c);
    const timeline* t = At(timelines_, 0);
    // Both end frames count: 0 to 100 gives 101. Without a timeline the record holds 0.
    sink_.Record("INFO.TRACK", RecordPayload().u16(t ? static_cast<std::uint16_t>(t->lastFrame - t->firstFrame + 1) : 0));
  }

  void WriteCurrent() {
    if (const node* n = At(nodes_, table_.view.currentNode)) sink_.Record("CURRENT.NODE", RecordPayload().str(FixedText(n->name)));
    if (!cameras_.empty()) {
      const camera* c = At(cameras_, table_.view.currentCamera);
      const node* n = c ? At(nodes_, c->node) : nullptr;
      // The name comes from the camera's node, not from the camera record. If the current camera
      // or its node does not exist, an empty name is written; the record is left out only when the
      // scene has no cameras.
      sink_.Record("CURRENT.CAMERA", RecordPayload().str(n ? FixedText(n->name) : std::string_view()));
    }
    const timeline* t = At(timelines_, 0);
    const std::uint16_t frame = t && std::isfinite(t->frame) ? SaturatingInt<std::uint16_t>(t->frame) : 0;
    sink_.Record("CURRENT.FRAME", RecordPayload().u16(frame));
  }

  bool Textured(const CMtl& m) const {
    // Both 0 and kNoIndex stand for no image, and the entry must still exist in the table.
    return (m.flags & mtlflag::textured) && m.pixelEntry > 0 && m.pixelEntry != kNoIndex && table_.Exists(m.pixelEntry);
  }

  // Encodes a material's image; a failed encoding fails the save, missing pixels do not.
  void SaveImage(const CMtl& m, bool background, const std::string& name) {
    if (!EncodeTexture(table_, m, background, name, images_)) {
      TraceMessage("WriteSceneRecords: texture %s not saved\n", name.c_str());
      imageFailed_ = true;
    }
  }

  void WriteEnvironment() {
    const auto materials = table_.Records<CMtl>(table_.materialEntry);
    // Taken before the material names and even when no picture follows, so no material can claim
    // the background's name.
    const std::string backgroundName = names_.Take(AsciiLowerCase(sceneName_), "_gnd.jpg");
    if (!materials.empty()) {
      const CMtl& background = materials.back();
      if (Textured(background) && (background.flags & mtlflag::background)) {
        sink_.Record("ENVIRONMENT.MAP", RecordPayload().str(backgroundName));
        SaveImage(background, true, backgroundName);
      }
      sink_.Record("ENVIRONMENT.DIFFUSE", RecordPayload().colour(background.diffuse));
    }
    const auto fogs = table_.Records<fog>(table_.fogEntry);
    sink_.Record("ENVIRONMENT.AMBIENT", RecordPayload().colour(fogs.empty() ? color{} : fogs[0].ambient));
  }

  void WriteMaterial(const CMtl& m) {
    sink_.Mark("MATERIAL." + std::string(FixedText(m.name)));
    if (Textured(m)) {
      const std::string name = names_.Take(FixedText(m.name), ".jpg");
      // Written before the image is encoded, so the record is there even if encoding fails;
      // imageFailed_ then makes the whole save report failure.
      sink_.Record("MAPNAME", RecordPayload().str(name));
      SaveImage(m, false, name);
      if (m.frames > 1) sink_.Record("FRAMES", RecordPayload().u32(m.frames));
    }
    sink_.Record("AMBIENT", RecordPayload().colour(m.ambient));
    sink_.Record("DIFFUSE", RecordPayload().colour(m.diffuse));
    sink_.Record("SPECULAR", RecordPayload().colour(m.specular));
    if (m.self) sink_.Record("SELF", RecordPayload().u8(m.self));
    if (m.power) sink_.Record("POWER", RecordPayload().u8(m.power));
    if (m.flags & mtlflag::reflective) sink_.Record("REFLECT", RecordPayload().u8(255));
    if (m.flags & mtlflag::alpha) sink_.Record("ALPHA", RecordPayload().u8(1));
    if (m.transparency) sink_.Record("TRANSP", RecordPayload().u8(TransparencyByte(m.transparency)));
    sink_.Mark("..");
  }

  std::string NameOf(std::uint16_t index) const {
    const node* n = At(nodes_, index);
    return n ? std::string(FixedText(n->name)) : std::string();
  }

  const camera* CameraOf(std::uint32_t index) const {
    for (const camera& c : cameras_) {
      // A camera that has this same node as its target is passed over; of the others the first
      // match wins.
      if (c.node == index && c.target != index) return &c;
    }
    return nullptr;
  }
  const light* LightOf(std::uint32_t index) const {
    for (const light& l : lights_) {
      if (l.node == index) return &l;
    }
    return nullptr;
  }
  bool IsCameraTarget(std::uint32_t index) const {
    return std::any_of(cameras_.begin(), cameras_.end(), [&](const camera& c) { return c.target == index; });
  }

  bool WriteNode(std::uint32_t index) {
    const node& n = nodes_[index];
    const std::string name(FixedText(n.name));
    const std::string_view type = TypeName(n.kind);
    const std::span<const matrix> keys = NamedRecords<matrix>(table_, n.keyEntry, kEntryKeyMatrices);
    matrix m;
    m.Identity();
    // The first key is the resting pose that goes into LMAT; a node without keys gets the
    // identity.
    if (!keys.empty()) m = keys[0];
    const camera* cam = n.kind == nodekind::camera ? CameraOf(index) : nullptr;
    const light* lamp = n.kind == nodekind::light ? LightOf(index) : nullptr;
    // Camera targets and lights are written with zero angles. Only the copy m changes, so the key
    // tracks still see the rotations in keys.
    if ((n.kind == nodekind::target && IsCameraTarget(index)) || lamp) m.SetEuler(0, 0, 0);

    sink_.Mark("NODE." + name);
    sink_.Record("TYPE", RecordPayload().str(type));
    if (cam && At(nodes_, cam->target)) sink_.Record("TARGET", RecordPayload().str(NameOf(cam->target)));
    // A spot light aims at its target node.
    if (lamp && lamp->target >= 0 && At(nodes_, static_cast<std::uint16_t>(lamp->target)))
      sink_.Record("TARGET", RecordPayload().str(NameOf(static_cast<std::uint16_t>(lamp->target))));
    // Parent, next sibling and first child, told apart by position alone, so a missing node is
    // written as an empty string rather than left out.
    sink_.Record("PARENT", RecordPayload().str(NameOf(n.parent)).str(NameOf(n.nextSibling)).str(NameOf(n.firstChild)));
    if (!type.empty()) {
      if (!WriteNodeBody(index, n, name, m, keys, cam, lamp)) return false;
    }
    // NODE and the name make two levels, and each dot inside the name opens one more: NODE.a.b is
    // left with three dots. Too few would put the next node inside this one.
    const std::size_t levels = 2 + static_cast<std::size_t>(std::count(name.begin(), name.end(), '.'));
    sink_.Mark(std::string(levels, '.'));
    return true;
  }

  // cam and lamp are null unless the node is of that kind and has a record. The only failure
  // returned from here is that of WriteMesh.
  bool WriteNodeBody(std::uint32_t index, const node& n, const std::string& name, const matrix& m,
                     std::span<const matrix> keys, const camera* cam, const light* lamp) {
    if (cam) sink_.Record("FOV", RecordPayload().f32(cam->fov));
    if (lamp) {
      if (lamp->flags & lightflag::rangeAttenuation)
        sink_.Record("RANGE", RecordPayload().f32(lamp->rangeStart).f32(lamp->rangeEnd));
      if (lamp->intensity != 1.0f) sink_.Record("MULT", RecordPayload().f32(lamp->intensity));
    }
    RecordPayload lmat;
    for (const auto& row : m.m) {
      for (float v : row) lmat.f32(v);
    }
    sink_.Record("LMAT", lmat);
    // A node moved by the user keeps its pose.
    const nodestate* state = At(states_, index);
    // States are matched to nodes by index, and a state table shorter than the node table simply
    // yields no POS. The saveExpand setting must be on as well.
    if (saveExpand && state && (state->state & nodestatebit::localInUse))
      sink_.Record("POS", RecordPayload().vec3(state->position).vec3(state->rotation).vec3(state->scale));
    // A single key is already held by LMAT, so tracks need at least two frames.
    if (keys.size() > 1) WriteKeyTracks(sink_, keys, name);
    if (n.flags & nodeflag::hidden) sink_.Record("HIDE", RecordPayload().u8(1));
    if (n.flags & kLockBits) {
      // The LOCK context separates these tags from the node's own, such as the POS written above.
      // The single dot at the end returns to the node, where THIDE and PIVOT belong.
      sink_.Mark("LOCK");
      const auto lockGroup = [&](std::string_view tag, int shift) {
        // Each group is three neighbouring bits moved down to 0-7: flags with bits 16 and 18 set
        // give POS 5.
        const std::uint32_t bits = (n.flags >> shift) & 7u;
        if (bits) sink_.Record(tag, RecordPayload().u8(static_cast<std::uint8_t>(bits)));
      };
      lockGroup("POS", 16);
      lockGroup("ROT", 19);
      lockGroup("SCL", 22);
      sink_.Mark(".");
    }
    WriteHideTrack(sink_, NamedRecords<std::uint8_t>(table_, n.hideEntry, kEntryHideFlags));
    if (n.pivot.SumAbs() >= kPivotThreshold) sink_.Record("PIVOT", RecordPayload().vec3(n.pivot));
    // link is used as an object index only for object nodes; for other kinds no object is looked
    // up.
    const object* obj = n.kind == nodekind::object ? At(objects_, n.link) : nullptr;
    if (obj && obj->vertexCount > 0 && obj->faceCount > 0) {
      if (!WriteMesh(sink_, table_, *obj, name, ordinary_)) return false;
    }
    return true;
  }

  SceneRecordSink sink_;
  CDskTbl& table_;
  // A view, not a copy: the caller's text must outlive the writer.
  std::string_view sceneName_;
  std::vector<SceneImage>& images_;
  TextureNames names_;
  std::size_t ordinary_ = 0;
  bool imageFailed_ = false;
  // These spans are initialised from table_, so they must stay declared after it. They are views
  // of the table's records, which must stay in place while the writer runs.
  std::span<const node> nodes_ = table_.Records<node>(table_.nodeEntry);
  std::span<const nodestate> states_ = table_.Records<nodestate>(table_.nodeStateEntry);
  std::span<const light> lights_ = table_.Records<light>(table_.lightEntry);
  std::span<const camera> cameras_ = table_.Records<camera>(table_.cameraEntry);
  std::span<const object> objects_ = table_.Records<object>(table_.objectEntry);
  std::span<const timeline> timelines_ = table_.Records<timeline>(table_.timelineEntry);
};

}  // namespace

void SceneRecordSink::Record(std::string_view tag, const RecordPayload& payload) {
  // failed_ is only ever set here, so a later successful write does not hide an earlier failure.
  if (!WriteSceneRecord(file_, std::string(tag), payload.bytes.data(), static_cast<std::int32_t>(payload.bytes.size())))
    failed_ = true;
}

void SceneRecordSink::Mark(std::string_view tag) {
  if (!WriteSceneRecord(file_, std::string(tag), nullptr, 0)) failed_ = true;
}

bool WriteSceneTo(CDataFile& file, CDskTbl& table, std::string_view sceneName, std::vector<SceneImage>& images) {
  // On false, the records already written and the images already added stay with the caller, who
  // decides whether to keep them.
  return SceneWriter(file, table, sceneName, images).Write();
}
