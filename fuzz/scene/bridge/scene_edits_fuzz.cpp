// Live edits from the input into IScene::onMessage over a small scene: a root, a dummy,
// camera and light nodes (some linked past their records), an untextured material and
// 8-, 24- and 32-bit textured ones whose sizes and frame counts the input may change, a
// fog record, and a recording renderer. The input, read until it runs out: material
// overrides, then messages, each a kind of path, a name (one of the table's or bytes of
// the input), a property and a payload. MAP and SAVE name files in a scratch folder only.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/fuzz_input.h"
#include "platform/message_box.h"
#include "scene/bridge/recording_render.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/table/record_defaults.h"

namespace {

const char* const kNodeProperties[] = {"DPOS", "POS",   "ROT",      "SCL",     "POSE", "VEL", "HIDE",
                                       "FOV",  "MULT",  "ANGLE",    "RANGE",   "CLIPNEAR", "CLIPFAR", "OTHER"};
const char* const kMaterialProperties[] = {"CACHE", "UPDATE", "TEXT", "SAVE", "TRANSP", "FRAME", "MAP", "OTHER"};
const char* const kNodeNames[] = {"<World>", "Box", "Cam", "Bad", "Lamp", "Spot"};
const char* const kMaterialNames[] = {"Plain", "Pal8", "Rgb24", "Rgba32", "Back"};
const char* const kPictureExtensions[] = {".bmp", ".tga", ".jpg", ".gif", ".tif"};

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/scene_edits_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return folder;
}

template <typename T>
std::uint16_t AddRecords(CDskTbl& table, const std::vector<T>& records, std::uint16_t type) {
  const std::uint16_t index = table.Add(static_cast<std::uint32_t>(records.size()), sizeof(T), type);
  std::memcpy(table.Entry(index)->data, records.data(), records.size() * sizeof(T));
  return index;
}

node NodeOf(const char* name, std::uint8_t kind, std::uint16_t link) {
  node n = MakeNode(name);
  n.kind = kind;
  n.link = link;
  return n;
}

CMtl TexturedMaterial(CDskTbl& table, const char* name, std::uint8_t bits, std::uint16_t width, std::uint16_t height,
                      std::uint16_t frames) {
  CMtl m = MakeMaterial(name);
  m.flags |= mtlflag::textured;
  m.bitsPerPixel = bits;
  m.width = width;
  m.height = height;
  m.frames = frames;
  m.pixelEntry = table.Add(1, std::uint32_t{width} * height * (bits / 8u) * frames, kEntryPixels);
  return m;
}

void BuildTable(CDskTbl& table, FuzzInput& input) {
  table.Init(32, 32);
  table.directoryEntry = table.Add(1, 4, kEntryTagTable);
  table.cameraEntry = AddRecords(table, std::vector<camera>{MakeCamera("Cam")}, kEntryCameras);
  table.lightEntry = AddRecords(table, std::vector<light>{MakeLight("Lamp")}, kEntryLights);
  table.nodeEntry = AddRecords(table,
                               std::vector<node>{NodeOf("<World>", nodekind::root, kNoIndex),
                                                 NodeOf("Box", nodekind::dummy, kNoIndex),
                                                 NodeOf("Cam", nodekind::camera, 0), NodeOf("Bad", nodekind::camera, 9),
                                                 NodeOf("Lamp", nodekind::light, 0), NodeOf("Spot", nodekind::light2, 5)},
                               kEntryNodes);
  table.fogEntry = AddRecords(table, std::vector<fog>{fog{}}, kEntryFog);
  CMtl plain = MakeMaterial("Plain");
  plain.pixelEntry = kNoIndex;
  CMtl pal8 = TexturedMaterial(table, "Pal8", 8, 8, 8, 1);
  pal8.paletteEntry = static_cast<std::int16_t>(table.Add(256, 3, kEntryPalette));
  std::vector<CMtl> materials{plain, pal8, TexturedMaterial(table, "Rgb24", 24, 8, 6, 2),
                              TexturedMaterial(table, "Rgba32", 32, 4, 4, 1), MakeMaterial("Back")};
  // The input may make a material claim other sizes than its pixels hold.
  for (CMtl& m : materials) {
    const std::uint8_t change = input.Byte();
    if (change & 1) m.frames = input.Take<std::uint8_t>();
    if (change & 2) m.width = input.Take<std::uint8_t>();
    if (change & 4) m.height = input.Take<std::uint8_t>();
    if (change & 8) m.bitsPerPixel = input.Take<std::uint8_t>();
    if (change & 16) m.flags ^= mtlflag::textured | mtlflag::background;
  }
  table.materialEntry = AddRecords(table, materials, kEntryMaterials);
}

// A name of the table (most of the time) or a few bytes of the input.
std::string NameFrom(FuzzInput& input, const char* const* names, std::size_t count) {
  const std::uint8_t pick = input.Byte();
  if (pick < 224) return names[pick % count];
  std::string name(input.Byte() % 6 + 1, 'x');
  for (char& c : name) c = static_cast<char>('0' + input.Byte() % 75);
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

// A file in the scratch folder: letters and digits from the input, a picture extension.
std::string ScratchFile(FuzzInput& input) {
  std::string name(input.Byte() % 4 + 1, 'a');
  for (char& c : name) c = static_cast<char>('a' + input.Byte() % 26);
  return ScratchFolder() + "/" + name + kPictureExtensions[input.Byte() % std::size(kPictureExtensions)];
}

void PostOne(VXQManager& bus, FuzzInput& input) {
  std::string path;
  bool filePayload = false;
  switch (input.Byte() % 8) {
    case 0: path = ":DATA.RESET"; break;
    case 1: path = input.Byte() & 1 ? ":DATA.NODE.RESET" : ":DATA.NODE.UPDATE"; break;
    case 2:
    case 3:
      path = ":DATA.NODE." + NameFrom(input, kNodeNames, std::size(kNodeNames)) + "." +
             kNodeProperties[input.Byte() % std::size(kNodeProperties)];
      break;
    case 4: path = input.Byte() & 1 ? ":DATA.CURRENT.CAMERA" : ":DATA.CURRENT.NODE"; break;
    case 5:
    case 6: {
      const char* property = kMaterialProperties[input.Byte() % std::size(kMaterialProperties)];
      path = ":DATA.MATERIAL." + NameFrom(input, kMaterialNames, std::size(kMaterialNames)) + "." + property;
      filePayload = std::string(property) == "MAP" || std::string(property) == "SAVE";
      break;
    }
    default: path = input.Byte() & 1 ? ":DATA.ENVIRONMENT.FOG.COLOR" : ":DATA.CFG"; break;
  }
  std::vector<std::uint8_t> payload;
  if (filePayload) {
    const std::string file = ScratchFile(input);
    payload.push_back(static_cast<std::uint8_t>(file.size()));
    payload.insert(payload.end(), file.begin(), file.end());
  } else {
    payload.resize(input.Byte() % 64);
    input.Bytes(payload.data(), payload.size());
  }
  bus.writePath(path.c_str());
  if (!payload.empty()) bus.write(payload.data(), static_cast<std::uint32_t>(payload.size()));
  bus.handleMessage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    return true;
  }();
  (void)once;
  if (size > 4096) return 0;
  FuzzInput input(data, size);
  CDskTbl table;
  BuildTable(table, input);
  g_poseIntervals.Resize(10);
  {
    RecordingRender render;
    render.valid = input.Byte() % 8 != 0;
    VXQManager bus;
    IScene* scene = new IScene(bus);  // owned by the bus
    if (scene->Init(0, &render, nullptr, &table).code == 0) {
      for (int i = 0; i < 48 && !input.Empty(); ++i) PostOne(bus, input);
    }
    // The bus closes and frees the scene before the renderer goes.
  }
  return 0;
}
