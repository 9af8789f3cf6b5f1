// The preview scene: the records that show each picture as a flat quad in the program's
// 3D view (posted to ":DATA", or recorded as a project), taking over the table the
// importer built from them, frame switching, background and panorama.
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/trace.h"
#include "authoring/output_settings.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/scene_posts.h"
#include "authoring/vxq_main.h"
#include "authoring/window_part.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292;
constexpr double kDegreesPerRadian = 57.295780490442965;
// Rows of the program window the bars take from the view.
constexpr int kBarsHeight = 65;
// AttachScene recognises picture nodes by this prefix, blank included, so a picture label that
// does not begin with it is not counted.
constexpr std::string_view kPictureNodePrefix = "Image ";

std::span<node> NodesOf(CDskTbl& table) { return table.Records<node>(table.nodeEntry); }

// The index of the node of that exact name, or -1.
int FindNode(CDskTbl& table, const char* name) {
  const std::span<node> nodes = NodesOf(table);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Bounded by the field's size, so a name that fills the field without a terminating zero is
    // not read past its end.
    if (std::strncmp(nodes[i].name, name, sizeof nodes[i].name) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// The quads have half sides of a tenth of the pixel size, so the distance is that half side over
// the tangent of half the field of view. The height is first turned into an equivalent width by
// the view's shape. On a 640 by 480 screen the view is 415 high: an 800 by 600 picture gives
// max(800, 925.3), cut to 925, and at 45 degrees 92.5 / 0.4142 is about 223.
void CVXQmain::CameraDistance() {
  // The view's size: the screen's, as the window layer reports it.
  const int width = g_vorlex.screenWidth, height = g_vorlex.screenHeight - kBarsHeight;
  float size = g_vorlex.sourceWidth;
  if (height > 0) size = std::max(size, static_cast<float>(width) * g_vorlex.sourceHeight / static_cast<float>(height));
  size = std::trunc(size);
  g_vorlex.cameraDistance =
      static_cast<float>(size * 0.1 / std::tan(g_vorlex.resetFieldOfView * kRadiansPerDegree * 0.5));
}

// A non-empty path records the scene as a project; otherwise it is posted as live data and
// AttachScene takes over the resulting table. Saving needs an attached table, because the camera's
// present view is read from it.
int CVXQmain::BuildPreviewScene(const char* savePath, int) {
  const bool saving = savePath && *savePath;
  if (saving && !g_vorlex.attachedTable) return BUS_E_EMPTY;
  PartWaitCursor wait;
  g_vorlex.firstPictureNode = 3;
  g_vorlex.panoramaFieldOfView = g_vorlex.resetFieldOfView;
  // Must come before the object node is posted, whose matrix holds the distance.
  CameraDistance();
  ScenePoster post(*manager);
  if (saving) {
    post.Path(":FILE");
    post.Path("SAVE").Str(savePath);
  } else {
    post.Path(":DATA");
    post.Path("CFG").Str("START");
  }

  const int n = static_cast<int>(images.size());
  post.Path("INFO.MATERIAL").U16(n);
  for (const ImageRecord& record : images) post.Str(record.label);
  post.Path("INFO.OBJECT").U16(n);
  // The three fixed nodes come first, which is why firstPictureNode is 3: two pictures make five
  // nodes, with the pictures at 3 and 4.
  post.Path("INFO.NODE").U16(n + 3).Str("ALL").Str(kCameraName).Str(kObjectNodeName);
  for (const ImageRecord& record : images) post.Str(record.label);
  post.Path("INFO.CAMERA").U16(1).Str(kCameraName);

  for (const ImageRecord& record : images) {
    post.Path("MATERIAL." + record.label);
    // A photo decoded with the series brings its texture itself, when the table is
    // attached: the importer is not given it to decode again.
    const DecodedPicture* decoded = saving ? nullptr : DecodedFor(record.label, record.path);
    // The path is kept under the label so that AttachScene can find the decoded picture again and
    // install its texture.
    if (decoded && decoded->texture) materialMaps[record.label] = record.path;
    else post.Path("MAPNAME").Str(record.path);
    post.Path("SELF").U8(255);
    if (g_vorlex.rotation != 0) post.Path("ROTATE").F32(static_cast<float>(g_vorlex.rotation) * 90.0f);
    post.Path("..");
  }

  post.Path("NODE.ALL");
  post.Path("TYPE").Str("DUMMY");
  // The three strings serve as parent, next sibling and first child: ALL holds the camera, the
  // camera's sibling is the object node, and that node's first child is the first picture.
  post.Path("PARENT").Str("").Str("").Str(kCameraName);
  post.Path("..");

  float fov = g_vorlex.resetFieldOfView;
  vector3 position{0, 0, 0}, rotation{0, 0, 0};
  // A project keeps the current view. Both indices are checked against their records; where a
  // check fails, the defaults above stay.
  if (saving) {
    CDskTbl& table = *g_vorlex.attachedTable;
    const auto cameras = table.Records<camera>(table.cameraEntry);
    if (table.view.currentCamera < cameras.size()) fov = cameras[table.view.currentCamera].fov;
    const int cameraNode = FindNode(table, kCameraName);
    const auto states = table.Records<nodestate>(table.nodeStateEntry);
    if (cameraNode >= 0 && static_cast<std::size_t>(cameraNode) < states.size()) {
      position = states[cameraNode].position;
      rotation = states[cameraNode].rotation;
    }
  }
  post.Path(std::string("NODE.") + kCameraName);
  post.Path("TYPE").Str("CAMERA");
  post.Path("PARENT").Str("ALL").Str(kObjectNodeName).Str("");
  post.Path("FOV").F32(fov);
  post.Path("POS").Raw(position).Raw(rotation);
  post.Path("..");

  post.Path(std::string("NODE.") + kObjectNodeName);
  post.Path("TYPE").Str("DUMMY");
  post.Path("PARENT").Str("ALL").Str("").Str(n > 0 ? images.front().label : "");
  // Three rows of four with the offset in the last column: the object node is moved cameraDistance
  // along y, while the quads lie in the x-z plane.
  const float lmat[12] = {1, 0, 0, 0, 0, 1, 0, g_vorlex.cameraDistance, 0, 0, 1, 0};
  post.Path("LMAT").Raw(lmat);
  post.Path("..");

  for (int k = 0; k < n; ++k) {
    ImageRecord& record = images[k];
    record.nodeIndex = g_vorlex.firstPictureNode + k;
    post.Path("NODE." + record.label);
    post.Path("TYPE").Str("OBJECT");
    if (k < n - 1) post.Path("PARENT").Str(kObjectNodeName).Str(images[k + 1].label).Str("");
    // With shownFrame at -1 every picture starts hidden, until SwitchFrame shows one.
    if (k != shownFrame) post.Path("HIDE").U8(1);
    // Two triangles, (0,2,1) and (1,2,3), which share the diagonal between corners 1 and 2 of the
    // vertices below.
    post.Path("FLINK").I32(2).U8(k).U8(0).U8(2).U8(1).U8(1).U8(2).U8(3);
    // These are half sides: 800 by 600 pixels gives corners at ±80 and ±60. The factor must stay
    // equal to the one in CameraDistance, or the pictures no longer fit the view.
    const int w = static_cast<int>(record.width * 0.1), h = static_cast<int>(record.height * 0.1);
    post.Path("SVERT").Vertices({{float(-w), 0, float(-h)}, {float(-w), 0, float(h)}, {float(w), 0, float(-h)},
                                 {float(w), 0, float(h)}});
    // One pair per corner, in vertex order: (0,1), (0,0), (1,1), (1,0). The second coordinate runs
    // from 1 at -h to 0 at +h.
    post.Path("SUV").I32(4).F32(1.0f).I16(0).I16(1).I16(0).I16(0).I16(1).I16(1).I16(1).I16(0);
    post.Path("..");
  }

  if (saving) {
    post.Path(":FILE.CLOSE");
  } else {
    // Dropped before FINISH is posted: if a new table were attached while that post is handled,
    // clearing afterwards would wipe its pointers.
    g_vorlex.attachedTable = nullptr;
    g_vorlex.nodes = nullptr;
    g_vorlex.nodeStates = nullptr;
    g_vorlex.materials = nullptr;
    post.Path(":DATA.CFG").Str("FINISH");
  }
  return 0;
}

// Replaces the record pointers and, when the table holds a picture series, rebuilds the image list
// from it. The pointers stay set even when a later check returns BUS_E_EMPTY, so a table without
// pictures is still attached. A null table leaves them all null.
int CVXQmain::AttachScene(CDskTbl* table) {
  const std::string background = ProgramFolder() + "Back.gif";
  if (ProfileGetInt("Settings", "Background", 1) != 0) {
    SendPath(":DATA.MATERIAL.BGND.MAP");
    SendText(background.c_str());
  }
  const bool scanned = PathBaseName(currentFile).find("$$$") != std::string::npos;
  if (!currentFile.empty() && !scanned) {
    SendPath(":FILE.REGISTER");
    SendText(currentFile.c_str());
    if (g_vorlex.rotation != 0) SendTextF("rotate=%d", g_vorlex.rotation * 90);
    if (g_vorlex.reverse) SendTextF("reverse=%d", g_vorlex.reverse);
    const int n = static_cast<int>(images.size());
    for (int i = 0; i < n; ++i) {
      // Reads the image list before it is replaced below. For a reversed series of three the order
      // is 2, 1, 0.
      const ImageRecord& record = images[g_vorlex.reverse ? n - 1 - i : i];
      SendText((PathBaseName(record.path) + PathExt(record.path)).c_str());
    }
  }

  close();
  g_vorlex.attachedTable = table;
  g_vorlex.nodes = nullptr;
  g_vorlex.nodeStates = nullptr;
  g_vorlex.materials = nullptr;
  turnU = turnV = 0.0f;
  // No frame has index -1, so the SwitchFrame call below cannot take its "already shown" exit and
  // does show the first picture.
  shownFrame = -1;
  if (!table) return BUS_E_EMPTY;
  const std::span<node> nodes = NodesOf(*table);
  const std::span<CMtl> materials = table->Records<CMtl>(table->materialEntry);
  if (!nodes.empty()) g_vorlex.nodes = nodes.data();
  if (!materials.empty()) g_vorlex.materials = materials.data();
  const auto states = table->Records<nodestate>(table->nodeStateEntry);
  if (!states.empty()) g_vorlex.nodeStates = states.data();
  const auto cameras = table->Records<camera>(table->cameraEntry);
  if (table->view.currentCamera < cameras.size()) g_vorlex.resetFieldOfView = cameras[table->view.currentCamera].fov;

  const bool project = PathExtUpper(currentFile) == ".VXP";
  if (!project && !IsImageType(currentFile)) return BUS_E_EMPTY;

  int first = -1, count = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (std::string_view(nodes[i].name, strnlen(nodes[i].name, sizeof nodes[i].name)).starts_with(kPictureNodePrefix)) {
      if (first < 0) first = static_cast<int>(i);
      ++count;
    }
  }
  // Material k is paired with picture k, and one more material is required beyond them: three
  // pictures need at least four. Picture nodes are likewise taken to be consecutive from the first
  // one found.
  if (count == 0 || materials.size() < static_cast<std::size_t>(count) + 1) return BUS_E_EMPTY;
  g_vorlex.firstPictureNode = first;
  ImageRecords records(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    CMtl& material = materials[k];
    records[k].nodeIndex = first + k;
    records[k].name.assign(material.name, strnlen(material.name, sizeof material.name));
    const auto map = materialMaps.find(records[k].name);
    DecodedPicture* decoded = map == materialMaps.end() ? nullptr : DecodedFor(records[k].name, map->second);
    // Only materials whose map name was held back by BuildPreviewScene have an entry in
    // materialMaps; one already textured in the table is left as it is.
    if (decoded && !(material.flags & mtlflag::textured)) InstallTexture(*table, material, *decoded);
    // A decoded photo's texture may be smaller than the photo.
    records[k].width = decoded ? decoded->width : material.width;
    records[k].height = decoded ? decoded->height : material.height;
  }
  MeasureImages(records);
  images = std::move(records);
  SwitchFrame(0.0f, 0.0f);
  if (!scanned && !project) {
    SendPath(":MAIN.FINISH");
    SendText("loading");
  }
  return 0;
}

// Adds the movement to the running turn and shows the frame it falls on. Only turnU selects a
// frame; turnV is just accumulated. Returns 0 when there is nothing to turn, that is no table, no
// materials or fewer than two frames, and 1 otherwise.
int CVXQmain::SwitchFrame(float du, float dv) {
  CDskTbl* table = g_vorlex.attachedTable;
  if (!table || !g_vorlex.materials) return 0;
  int frames = g_vorlex.materials[0].frames;
  if (frames <= 1) {
    frames = static_cast<int>(images.size());
    if (frames < 2) return 0;
  }
  turnU += du;
  turnV += dv;
  // The factor is 1/90, so 90 units run through the whole series. With 36 frames a turn of 11
  // gives 4.4, hence frame 4; -11 gives -4, which the wrap below makes 32.
  const double turned = static_cast<double>(turnU) * frames * 0.011111111111111112;
  // Far turns are first brought into one revolution, so the integer part always fits.
  long g = static_cast<long>(std::fmod(std::trunc(std::isfinite(turned) ? turned : 0.0), frames));
  g = ((g % frames) + frames) % frames;
  if (g == shownFrame) return 1;
  // Here a single material carries all the frames, so its frame number is posted and no nodes are
  // hidden or shown.
  if (g_vorlex.materials[0].frames > 1) {
    SendPathF(":DATA.MATERIAL.%.20s.FRAME", g_vorlex.materials[0].name);
    manager->putInt(static_cast<std::uint32_t>(g));
    return 1;
  }
  if (shownFrame >= 0 && static_cast<std::size_t>(shownFrame) < images.size()) {
    SendPathF(":DATA.NODE.%s.HIDE", images[shownFrame].label.c_str());
    manager->putByte(1);
  }
  SendPathF(":DATA.NODE.%s.HIDE", images[g].label.c_str());
  manager->putByte(0);
  shownFrame = static_cast<int>(g);
  if (!g_vorlex.batch) {
    SendPath(":MAIN.SHOW.STATUS");
    SendTextF("Vorlex %s", images[g].path.c_str());
  }
  return 1;
}

void CVXQmain::MergeFile(const char* path) {
  SendPath(":FILE.MERGE");
  SendText(path);
}

void CVXQmain::SetBackground(const char* path) {
  SendPath(":DATA.MATERIAL.BGND.MAP");
  SendText(path);
  SendPath(":DATA.MATERIAL.BGND.UPDATE");
  manager->putInt(1);
  SendPathF(":DATA.NODE.%s.FOV", kCameraName);
  // The background is seen through a wider lens than the reset view: 45 degrees become 54.
  manager->putFloat(g_vorlex.resetFieldOfView * 1.2f);
  SendPathF(":DATA.NODE.%s.HIDE", kPanoramaNodeName);
  manager->putByte(1);
}

// Fits the camera to the panorama mesh, taking y as depth and z as height. For z from -10 to 30
// and a largest y of 100 on a 640 by 480 screen, the field of view is 2 * atan(0.2 * 4/3), about
// 29.9 degrees, and the tilt is atan(0.1), about 5.7. Nothing is posted when a check fails.
int CVXQmain::FitPanorama() {
  CDskTbl* table = g_vorlex.attachedTable;
  if (!table) return BUS_E_READ;
  const int index = FindNode(*table, kPanoramaNodeName);
  if (index < 0) return BUS_E_READ;
  const node& panorama = NodesOf(*table)[index];
  const auto objects = table->Records<object>(table->objectEntry);
  if (panorama.link >= objects.size()) return BUS_E_READ;
  // Starting from 0 means the height range includes z = 0 even if all vertices lie on one side of
  // it.
  float zmax = 0, zmin = 0, ymax = 0;
  for (const vector3& v : table->Records<vector3>(objects[panorama.link].vertexEntry)) {
    const float y = v.y, z = v.z;  // copies: the packed record's fields are not aligned
    zmax = std::max(zmax, z);
    zmin = std::min(zmin, z);
    ymax = std::max(ymax, y);
  }
  // Both values are divisors below.
  if (ymax <= 0 || g_vorlex.screenHeight <= 0) return BUS_E_READ;
  const double fov = 2.0 * std::atan((zmax - zmin) * 0.5 / ymax * g_vorlex.screenWidth / g_vorlex.screenHeight) *
                     kDegreesPerRadian;
  g_vorlex.panoramaFieldOfView = static_cast<float>(fov);
  const float tilt = static_cast<float>(std::atan((zmax + zmin) * 0.5 / ymax) * kDegreesPerRadian);
  SendPathF(":DATA.NODE.%s.HIDE", kPanoramaNodeName);
  manager->putByte(0);
  SendPathF(":DATA.NODE.%s.FOV", kCameraName);
  manager->putFloat(static_cast<float>(fov));
  // The tilt, which centres a mesh lying unevenly about z = 0, is applied to the root node and so
  // not to the camera's own rotation.
  SendPath(":DATA.NODE.ALL.ROT");
  const vector3 turn{tilt, 0, 0};
  manager->write(&turn, sizeof turn);
  return 0;
}

// The rotation is part of the match, so pictures decoded before a change of rotation are no longer
// found. The result points into decodedPictures and is valid only while its element stays there.
DecodedPicture* CVXQmain::DecodedFor(const std::string& label, const std::string& path) {
  for (DecodedPicture& picture : decodedPictures) {
    if (picture.label == label && picture.path == path && picture.turns == g_vorlex.rotation) return &picture;
  }
  return nullptr;
}
