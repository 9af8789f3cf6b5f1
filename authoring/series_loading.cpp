// Loading a series: reading the pictures' headers, checking that they belong together,
// installing the records and building the preview; "Object Info".
#include <cmath>
#include <cstdio>

#include "base/trace.h"
#include "authoring/exif_info.h"
#include "authoring/image_list.h"
#include "authoring/my_message_box.h"
#include "authoring/output_settings.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "platform/profile.h"
#include "vxq/bus_status.h"

namespace {

// The lens angle of the view the preview fills, in degrees.
constexpr double kLensAngle = 48.0;
// Degrees divided by this give radians, the unit std::tan expects.
constexpr double kDegreesPerRadian = 57.295780490442965;

}  // namespace

// Loads the series named by currentFile. Rotation and reverse are handed to the parser as local
// copies and stored only when it succeeds, but before ReadImageHeaders, which reads
// g_vorlex.rotation. If the headers then fail, the new rotation and reverse stay, while the
// panorama and background names are kept.
int CVXQmain::LoadImageList() {
  ImageRecords records;
  int rotation = g_vorlex.rotation, reverse = g_vorlex.reverse;
  if (const int result = ParseImageList(currentFile, records, rotation, reverse); result != 0) return result;
  g_vorlex.rotation = rotation;
  g_vorlex.reverse = reverse;
  if (ReadImageHeaders(records) != 0) return BUS_E_READ;
  g_vorlex.panoramaFile.clear();
  g_vorlex.backgroundFile.clear();
  return 0;
}

// Checks the whole list before it replaces the loaded series: until MeasureImages has succeeded,
// `images`, the folder and currentFile are untouched. On success the records are moved into
// `images` and the caller's list is left empty.
int CVXQmain::ReadImageHeaders(ImageRecords& records) {
  // An odd number of quarter turns swaps the sides: a 4000x3000 picture with rotation 1 is
  // recorded as 3000x4000. MeasureImages therefore compares the turned sizes.
  const bool odd = g_vorlex.rotation & 1;
  for (std::size_t i = 0; i < records.size(); ++i) {
    ImageRecord& record = records[i];
    TraceMessage("%d. Load image %s\n", static_cast<int>(i), record.path.c_str());
    CImageBuf header;
    if (!header.ReadHeaderOnly(record.path.c_str())) {
      // The path is copied because `record` refers into `records`, and clearing the list destroys
      // it before the message is formatted.
      const std::string path = record.path;
      records.clear();
      return MyMessageBox(BUS_E_PATH, "ERROR", "Can't find file %s", path.c_str());
    }
    record.width = odd ? header.height : header.width;
    record.height = odd ? header.width : header.height;
    record.nodeIndex = static_cast<int>(i) + g_vorlex.firstPictureNode;
  }
  if (const int result = MeasureImages(records); result != 0) return result;

  close();
  images = std::move(records);
  records.clear();
  // front() needs at least one record, which MeasureImages has ensured by refusing an empty list.
  const ImageRecord& first = images.front();
  imageFolder = PathFolder(first.path);
  imageExtension = PathExt(first.path);
  // The series gets a single name: one picture keeps its own, while 36 pictures put "#36" between
  // the first picture's name and the extension. OnFileClosed later compares closed paths with this
  // name.
  char file[2048];
  if (images.size() == 1) {
    std::snprintf(file, sizeof file, "%s%s%s", imageFolder.c_str(), first.name.c_str(), imageExtension.c_str());
  } else {
    std::snprintf(file, sizeof file, "%s%s#%d%s", imageFolder.c_str(), first.name.c_str(),
                  static_cast<int>(images.size()), imageExtension.c_str());
  }
  currentFile = file;
  ClearWorkFolder();
  // A batch run knows what it saves: its frames are decoded at the size of that save.
  int frameWidth = 0, frameHeight = 0;
  if (g_vorlex.batch) SavedFrameSize(outputPath.c_str(), frameWidth, frameHeight);
  else ExportFrameSize(frameWidth, frameHeight);
  decodedPictures = DecodeSeries(images, g_vorlex.rotation, frameWidth, frameHeight, decodedFrames);
  BuildPreviewScene(nullptr, 0);
  exportState = kExportReady;
  return 0;
}

// Takes the extremes of all sizes in one pass and labels the records from "Image 01". On failure
// the sizes in g_vorlex stay as they were, though labels and paths may already be filled in.
int CVXQmain::MeasureImages(ImageRecords& records) {
  if (records.empty()) return BUS_E_READ;
  int minWidth = records[0].width, maxWidth = minWidth, minHeight = records[0].height, maxHeight = minHeight;
  for (std::size_t i = 0; i < records.size(); ++i) {
    ImageRecord& record = records[i];
    minWidth = std::min(minWidth, record.width);
    maxWidth = std::max(maxWidth, record.width);
    minHeight = std::min(minHeight, record.height);
    maxHeight = std::max(maxHeight, record.height);
    char label[32];
    std::snprintf(label, sizeof label, "Image %02d", static_cast<int>(i) + 1);
    record.label = label;
    // A record without a path takes the map that HandleMaterial stored under the record's name;
    // without such an entry the path stays empty.
    if (record.path.empty()) {
      const auto map = materialMaps.find(record.name);
      if (map != materialMaps.end()) record.path = map->second;
    }
  }
  // A picture without pixels has no shape to fit.
  if (minWidth <= 0 || minHeight <= 0) return BUS_E_READ;
  // Sizes may differ by a factor of ten at most: with a largest width of 4000, a smallest of 400
  // passes and 399 fails.
  if (static_cast<long>(minWidth) * 10 < maxWidth || static_cast<long>(minHeight) * 10 < maxHeight) return BUS_E_READ;
  g_vorlex.sourceWidth = static_cast<float>(maxWidth);
  g_vorlex.sourceHeight = static_cast<float>(maxHeight);
  g_vorlex.sceneSize = std::max(g_vorlex.sourceWidth, g_vorlex.sourceHeight);
  // The half angle is 24 degrees, its tangent about 0.445, so a scene size of 4000 puts the camera
  // about 8984 away.
  g_vorlex.cameraDistance =
      static_cast<float>(g_vorlex.sceneSize / std::tan(kLensAngle / kDegreesPerRadian * 0.5));
  return 0;
}

// One picture is enough here, where HasImages asks for two, but the attached table must hold both
// entries.
int CVXQmain::OnInfo() {
  std::string text;
  const CDskTbl* table = g_vorlex.attachedTable;
  if (!images.empty() && table && table->Exists(table->directoryEntry) && table->Exists(table->nodeEntry)) {
    const int sw = static_cast<int>(g_vorlex.sourceWidth), sh = static_cast<int>(g_vorlex.sourceHeight);
    AppendInfoLine(text, "Images number        \t:  %d", static_cast<int>(images.size()));
    // The larger side is printed first whatever the orientation. The two values are separate
    // maxima, so they can come from different pictures.
    AppendInfoLine(text, "Images resolution    \t:  %dx%d", std::max(sw, sh), std::min(sw, sh));
    int width = 0, height = 0;
    ComputeOutputSize(width, height);
    AppendInfoLine(text, "Output resolution    \t:  %dx%d", width, height);
    if (!g_vorlex.panoramaFile.empty()) {
      AppendInfoLine(text, "Backround Panorama   \t:  %s",
                     (PathBaseName(g_vorlex.panoramaFile) + PathExt(g_vorlex.panoramaFile)).c_str());
    } else if (!g_vorlex.backgroundFile.empty()) {
      AppendInfoLine(text, "Background Image     \t:  %s",
                     (PathBaseName(g_vorlex.backgroundFile) + PathExt(g_vorlex.backgroundFile)).c_str());
    }
    CImageBuf header;
    // The camera lines come from the first picture alone; if its header can't be read or has no
    // EXIF data, they are left out.
    if (header.ReadHeaderOnly(images.front().path.c_str()) && header.exif) {
      CExifInfo exif(header.exif);
      AppendCameraLines(text, exif, " ");
    }
  } else {
    text = "      No object images is loaded     ";
  }
  MyMessageBox(kBoxOk, "Object Info", "%s", text.c_str());
  return 0;
}
