// Saving objects and projects: the saving sequence, the size rules and the object
// archive, which is built beside its target and moved over it once complete.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/trace.h"
#include "authoring/file_copy.h"
#include "authoring/my_message_box.h"
#include "authoring/output_settings.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/scene_posts.h"
#include "authoring/vxq_main.h"
#include "authoring/window_part.h"
#include "imaging/archive_path.h"
#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "scene/record_file/file_inp_records.h"
#include "vxq/bus_status.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292;
// Longest side of a written strip.
constexpr long kMaxStripSide = 64000;
// Archive members that are JPEG pictures are stored without deflating them again.
constexpr int kPictureLevel = 0;

bool HasNode(CDskTbl* table, const char* name) {
  if (!table) return false;
  for (const node& n : table->Records<node>(table->nodeEntry)) {
    // The comparison stops at the field's size, so a name that fills it without a terminator is
    // still read within bounds.
    if (std::strncmp(n.name, name, sizeof n.name) == 0) return true;
  }
  return false;
}

// Whether an archive may be built at `target`: it must not lie inside another archive
// (nor name a folder), where the archive path rule would make it a member of that one.
bool IsPlainFilePath(const std::string& target) {
  std::string archive = target, member;
  return SplitArchivePath(archive, member) && member == target;
}

// The output's base name as a name of the object's material and of its strip member: the
// records take a dot for a step into a context, so dots become '_'.
std::string MaterialNameOf(std::string name) {
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

}  // namespace

bool CVXQmain::FileExists(std::string path) {
  // Runs of backslashes shrink to one, since the search starts over after each erased character.
  // The path is a copy, so the caller's string stays as it was.
  for (std::size_t at; (at = path.find("\\\\")) != std::string::npos;) path.erase(at, 1);
  struct stat info {};
  // A folder counts as existing too, as stat succeeds for it.
  return stat(path.c_str(), &info) == 0;
}

// Rounds both sides to powers of two whose area comes near the original's. Returns 1 when a side
// changed and 0 when both already fitted.
int CVXQmain::PowerOfTwo(int& width, int& height) {
  const auto halfPower = [](int side) {
    // The largest power strictly below the side: 300 gives 256, but 256 gives 128. A side of 1 or
    // less gives 1.
    long p = 1;
    while (p < side) p *= 2;
    return side <= 1 ? 1L : p / 2;
  };
  long c = halfPower(width), d = halfPower(height);
  // The starting area f is compared with the original as it is, doubled and quadrupled. For 300 x
  // 200 the start is 256 x 128; 2f = 65536 lies nearest to 60000, so one side doubles. 256 x 256
  // is off by 100 in its sides and 512 x 128 by 284, so the height grows. 512 x 512 starts at 256
  // x 256, is quadrupled and comes back unchanged.
  const long e = static_cast<long>(width) * height, f = c * d;
  const long d1 = std::labs(e - f), d2 = std::labs(e - 2 * f), d4 = std::labs(e - 4 * f);
  if (d4 < d1 && d4 < d2) {
    c *= 2;
    d *= 2;
  } else if (d2 < d1) {
    if (std::labs(2 * d - height) + std::labs(c - width) < std::labs(2 * c - width) + std::labs(d - height)) d *= 2;
    else c *= 2;
  }
  if (c == width && d == height) return 0;
  width = static_cast<int>(c);
  height = static_cast<int>(d);
  return 1;
}

int CVXQmain::OnFileSave(int prompt) {
  TraceMessage("OnFileSave QList=%d\n", static_cast<int>(images.size()));
  if (!HasImages("save object")) return BUS_E_EMPTY;
  LoadSettings();
  // The prompt edits a copy, so cancelling it leaves currentFile alone. The settings are saved
  // only after the prompt is accepted.
  g_vorlex.savedPath = currentFile;
  if (prompt && MyPromptFile(g_vorlex.savedPath, "", ".vxq", 0) != 1) return BUS_E_EMPTY;
  SaveSettings();
  return SaveAll(g_vorlex.savedPath.c_str(), 0) != 0 ? BUS_E_WRITE : 0;
}

int CVXQmain::OnProjSave(int prompt) {
  TraceMessage("OnProjSave QList=%d\n", static_cast<int>(images.size()));
  if (!HasImages("save project")) return BUS_E_EMPTY;
  // Unlike OnFileSave, the prompt works on currentFile itself, so the chosen project path becomes
  // the current one.
  if (prompt && MyPromptFile(currentFile, "Project Files", ".vxp", 0) != 1) return BUS_E_EMPTY;
  return BuildPreviewScene(currentFile.c_str(), 0) == 0 ? 0 : BUS_E_EMPTY;
}

int CVXQmain::SaveAll(const char* path, int preview) {
  SetFormatFromPath(path);
  if (SaveObject(path, preview) != 0) return BUS_E_WRITE;
  // Alternate formats 2 and 3 also want the JPEG strip.
  if ((g_settings.alterFormat == 2 || g_settings.alterFormat == 3) && g_settings.saveFormat != 2) {
    // SaveObject reads the format from the settings, so it is switched for the second pass and put
    // back before the result is looked at. An early return between the two would leave the user's
    // format changed.
    const int format = g_settings.saveFormat;
    g_settings.saveFormat = 2;
    const int result = SaveObject(path, preview);
    g_settings.saveFormat = format;
    if (result != 0) return result;
  }
  if (g_settings.saveHtml || preview) {
    if (saveHTML(path, preview) != 0) return BUS_E_WRITE;
  }
  return 0;
}

int CVXQmain::SaveObject(const char* givenPath, int preview) {
  // The given extension is dropped here; each format adds its own below.
  const std::string path = PathFolder(givenPath) + PathBaseName(givenPath);
  const std::string name = PathBaseName(givenPath);
  CDskTbl* table = g_vorlex.attachedTable;
  const bool isData = table && table->Exists(table->directoryEntry) && table->Exists(table->nodeEntry);
  TraceMessage("save: preview=%d QList=%d isData=%d name=%s\n", preview, static_cast<int>(images.size()),
               isData ? 1 : 0, path.c_str());
  if (!HasImages("save object")) return BUS_E_EMPTY;
  PartWaitCursor wait;

  const int format = g_settings.saveFormat;
  const bool panel = g_settings.savePanel != 0;
  const int baseWidth = panel ? kPanelWidth : g_settings.outputWidth;
  const int baseHeight = panel ? kPanelHeight : g_settings.outputHeight;
  int pageWidth = g_settings.outputWidth, pageHeight = g_settings.outputHeight;
  // The panel replaces the page size only for the archive and the JPEG strip; the MOV and AVI
  // formats keep the output size.
  if (panel && (format == 0 || format == 2)) {
    pageWidth = kPanelWidth;
    pageHeight = kPanelHeight;
  }
  // The distance at which the object fills the mean of the two fields of view: their sum times
  // 0.25 is half of that mean. With 90 degrees each the tangent is 1, and a source width of 656
  // gives 64.
  float zoomDistance = static_cast<float>((g_vorlex.sourceWidth - 16) * 0.1 /
                                          std::tan((g_vorlex.resetFieldOfView + g_vorlex.panoramaFieldOfView) *
                                                   kRadiansPerDegree * 0.25));
  // The page's proportions against the source's. Above 1 the page is the wider one and the height
  // would overflow, so the camera moves back: a square source on an 800 x 400 page doubles the
  // distance.
  const float shape = static_cast<float>(baseWidth) * g_vorlex.sourceHeight /
                      (static_cast<float>(baseHeight) * g_vorlex.sourceWidth);
  if (shape > 1.0f) zoomDistance *= shape;
  int width = 0, height = 0;
  ExportFrameSize(width, height);
  // PowerOfTwo overwrites its arguments, so it gets copies; only its answer, whether the size
  // needs a canvas, is used.
  int canvasWidth = width, canvasHeight = height;
  const bool canvas = PowerOfTwo(canvasWidth, canvasHeight) != 0;

  const bool panorama = !g_vorlex.panoramaFile.empty() && HasNode(table, kPanoramaNodeName);
  bool alpha = format == 0 && (panorama || !g_vorlex.backgroundFile.empty());

  // A strip longer than a picture may be: its frames are stacked, or side by side for
  // the JPEG strip.
  const int frames = format == 2 && g_settings.alterFormat == 2 ? 1 : static_cast<int>(images.size());
  // Checked before a file is opened, so a refused save touches nothing. 36 stacked frames 1800
  // high make 64800 and are refused.
  if (static_cast<long>(frames) * (format == 2 ? pageWidth : height) > kMaxStripSide) {
    return MyMessageBox(BUS_E_READ, "WARNING", "  Can't save object\nCause : Too large output image ...");
  }

  std::string target;
  const std::string archiveTarget = path + ".vxq";
  switch (format) {
    case 1: target = path + ".mov"; break;
    case 2: target = path + ".jpg"; break;
    case 3: target = path + ".avi"; break;
    default: {
      // The archive is built as a file without a name beside the target; the old one
      // stays until the new one is complete.
      pendingArchive_ = {};  // a save still being recorded is superseded
      const std::string workFolder = GetWorkFolder();
      auto archive = std::make_unique<NewArchive>(archiveTarget);
      if (!IsPlainFilePath(archiveTarget) || workFolder.empty() || !archive->Open()) {
        return MyMessageBox(BUS_E_WRITE, "WARNING", "Can't make file %s", archiveTarget.c_str());
      }
      // Each save records under a name of its own: the end of a superseded recording is
      // never taken for this one's.
      static unsigned saves = 0;
      const std::string recording = workFolder + std::to_string(++saves) + "-" + kSceneRecordMember;
      // Set before any member is added, because StoreMember writes to this archive. Each failure
      // from here on must reset it, or an incomplete archive would stay pending.
      pendingArchive_ = {std::move(archive), recording, archiveTarget};
      if (!g_vorlex.panoramaFile.empty() && !g_vorlex.panoramaMapName.empty()) {
        const std::string member = g_vorlex.panoramaMapName + ".jpg";
        // The picture is looked for inside panoramaFile first, then in the folder beside it. An
        // empty picture counts as missing.
        std::optional<std::vector<char>> picture = ReadDataFile(g_vorlex.panoramaFile + "/" + member);
        if (!picture || picture->empty()) picture = ReadDataFile(PathFolder(g_vorlex.panoramaFile) + member);
        if (!picture || picture->empty()) {
          pendingArchive_ = {};
          return MyMessageBox(BUS_E_READ, "WARNING", "Can't find file %s", g_vorlex.panoramaFile.c_str());
        }
        if (!pendingArchive_.archive->Add(member, picture->data(), static_cast<std::uint32_t>(picture->size()),
                                          kPictureLevel)) {
          pendingArchive_ = {};
          return MyMessageBox(BUS_E_WRITE, "WARNING", "Can't make file %s", archiveTarget.c_str());
        }
      }
      // For the archive the target is a member name, not a path on disk.
      target = MaterialNameOf(name) + ".jpg";
      break;
    }
  }

  const int exported = ExportImages(target.c_str(), alpha ? 1 : 0, width, height, pageWidth, pageHeight);
  // BUS_E_EMPTY does not fail the save; it only clears `alpha`, so the records carry no ALPHA
  // entry.
  if (exported == BUS_E_EMPTY) {
    alpha = false;
  } else if (exported != 0) {
    if (format == 0) pendingArchive_ = {};
    return MyMessageBox(exported, "WARNING", "  Can't save object\nCause : Bad format ...");
  }
  // The other formats are done after the export. The archive stays pending when this method
  // returns 0, as its scene records are only posted here.
  if (format != 0) return 0;
  WriteObjectRecords(pendingArchive_.recording, panorama, alpha, canvas, zoomDistance);
  return 0;
}

bool CVXQmain::StorePicture(CImageBuf& picture, const std::string& member) {
  // Encoded in memory, in the form its pixels call for: JPEG for colour, GIF for a mask.
  if (!pendingArchive_.archive || !picture.Save(new CDataFile(""), 1)) return false;
  // The encoded bytes belong to the picture's file, so the picture has to live until they are
  // stored.
  return StoreMember(picture.file->GetBuffer(), picture.file->GetSize(), member);
}

bool CVXQmain::StoreMember(const void* bytes, std::size_t n, const std::string& member) {
  // The archive takes 32-bit sizes, so a larger member is refused rather than cut short. The
  // answer is also false when no archive is pending.
  return pendingArchive_.archive && n <= UINT32_MAX &&
         pendingArchive_.archive->Add(member, bytes, static_cast<std::uint32_t>(n), kPictureLevel);
}

void CVXQmain::WriteObjectRecords(const std::string& recording, bool panorama, bool alpha, bool canvas,
                                  float zoomDistance) {
  // Serves as a flag and as a count: each list under INFO holds one entry more with a panorama,
  // and the number written must match the names that follow.
  const int p = panorama ? 1 : 0;
  const std::string& material = g_vorlex.objectMaterialName;
  const std::string& panoramaMap = g_vorlex.panoramaMapName;
  ScenePoster post(*manager);
  post.Path(":FILE");
  post.Path("SAVE").Str(recording);
  post.Path("INFO");
  post.Path("MATERIAL").U16(1 + p).Str(material);
  if (p) post.Str(panoramaMap);
  post.Path("OBJECT").U16(1 + p);
  post.Path("NODE").U16(2 + p).Str(kCameraName).Str(kObjectNodeName);
  if (p) post.Str(kPanoramaNodeName);
  post.Path("CAMERA").U16(1).Str(kCameraName);
  post.Path(".");

  // Each block enters a context by its dotted path and leaves it with "..". A missing ".." would
  // put the next block inside this one.
  post.Path("MATERIAL." + material);
  // This has to name the member that SaveObject exported the strip to.
  post.Path("MAPNAME").Str(material + ".jpg");
  post.Path("SELF").U8(255);
  post.Path("FRAMES").I32(static_cast<std::int64_t>(images.size()));
  if (alpha) post.Path("ALPHA").U8(1);
  if (canvas) post.Path("CANVAS").U8(1);
  post.Path("..");
  if (p) {
    post.Path("MATERIAL." + panoramaMap);
    post.Path("MAPNAME").Str(panoramaMap + ".jpg");
    post.Path("SELF").U8(255);
    if (canvas) post.Path("CANVAS").U8(1);
    post.Path("..");
  }

  post.Path(std::string("NODE.") + kCameraName);
  post.Path("TYPE").Str("CAMERA");
  // Three names are posted in either case, one for each node position; without a panorama the
  // second is empty.
  post.Path("PARENT").Str("").Str(p ? kPanoramaNodeName : "").Str(kObjectNodeName);
  post.Path("FOV").F32(g_vorlex.panoramaFieldOfView);
  if (ZoomFactor() != 2.0f) post.Path("ZOOM").F32(ZoomFactor());
  post.Path("..");

  post.Path(std::string("NODE.") + kObjectNodeName);
  post.Path("TYPE").Str("OBJECT");
  post.Path("VORLEX").U8(1);
  // The fourth number of each row is an offset: the object stands zoomDistance away along the
  // second axis, and 9 lower when a panorama is present.
  const float lmat[12] = {1, 0, 0, 0, 0, 1, 0, zoomDistance, 0, 0, 1, p ? -9.0f : 0.0f};
  post.Path("LMAT").Raw(lmat);
  post.Path("STRIP").I32(4).U8(0).U8(0).U8(1).U8(2).U8(3);
  // Half the sides of the object's rectangle, in whole units: a source width of 645 gives 64, so
  // the picture spans -64 to 64.
  const float w = std::trunc(g_vorlex.sourceWidth * 0.1f), h = std::trunc(g_vorlex.sourceHeight * 0.1f);
  // The corners run top left, bottom left, top right, bottom right. The strip indices 0 to 3 and
  // the texture pairs in SUV follow the same order, so the three must change together.
  post.Path("SVERT").Vertices({{-w, 0, h}, {-w, 0, -h}, {w, 0, h}, {w, 0, -h}});
  post.Path("SUV").I32(4).F32(1.0f).I16(0).I16(0).I16(0).I16(1).I16(1).I16(0).I16(1).I16(1);
  post.Path("..");
  if (p) WritePanoramaNode();
  post.Path(":FILE.CLOSE");
}
