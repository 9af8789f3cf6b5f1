// Opening a file by its extension: binary 3D files and pictures are read here, scene
// archives, projects and DXF files are handed to the bus, every file but a GIF picture is
// announced to the authoring plug-in.
#include <cstdio>

#include "app/document/document_error.h"
#include "app/document/picture_page.h"
#include "app/document/scene_port.h"
#include "app/document/view_doc.h"
#include "app/ports/bit_button.h"
#include "app/tree/tree_window.h"
#include "app/view_app.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "imaging/image/image_buf.h"
#include "platform/ascii_case.h"
#include "platform/path_names.h"
#include "scene/table/doc_paths.h"
#include "scene/table/view_layouts.h"
#include "settings/settings_reader.h"

namespace {

// The command a picture page's button posts ("New Object").
constexpr std::int32_t kNewObjectCommand = 33001;
// A string on the bus has a one-byte length: a longer path would arrive cut and name
// another file.
constexpr std::size_t kLongestBusPath = 255;

// The current scene's folder and file name, put back when an open fails so they keep
// naming the scene on show.
class SceneNames {
 public:
  SceneNames() : folder_(g_docFolder), fileName_(g_docFileName), dataFile_(dataFile) {}
  void Restore() const {
    g_docFolder = folder_;
    g_docFileName = fileName_;
    std::snprintf(dataFile, sizeof dataFile, "%s", dataFile_.c_str());
  }

 private:
  std::string folder_;
  std::string fileName_;
  std::string dataFile_;
};

void SetSceneNames(const std::string& path) {
  const PathNameParts parts = SplitPathName(path);
  g_docFolder = parts.folder;
  g_docFileName = std::string(parts.name) + std::string(parts.extension);
  std::snprintf(dataFile, sizeof dataFile, "%s", g_docFileName.c_str());
}

}  // namespace

bool CViewDoc::OpenDocument(const std::string& requested) {
  TraceMessage("CViewDoc::OpenDocument '%s' ...\n", requested.c_str());
  std::string path = requested;
  if (SplitPathName(path).extension.empty()) path += ".vxq";
  const std::string ext = AsciiUpperCase(std::string(SplitPathName(path).extension));

  const bool loadsThroughBus = ext == ".VXQ" || ext == ".VXP" || ext == ".DXF";
  const bool busCarriesPath = path.size() <= kLongestBusPath;
  if (loadsThroughBus && !busCarriesPath) {
    ShowDocumentError("Path too long to open :\n" + path);
    return false;
  }

  const SceneNames previous;
  SetSceneNames(path);
  if (ext != ".GIF" && busCarriesPath) PostPath(":MAIN.FILE.LOAD", path);
  // The authoring plug-in builds its preview from the announcement.
  if (ext == ".JPG") return true;

  g_viewItems.clear();
  if (g_treeWindow) g_treeWindow->ClearTrees();
  ReadSettingsFile(path.c_str(), "ini", SettingsSource::kScene, g_manager);
  ReadSettingsFile(path.c_str(), "cfg", SettingsSource::kScene, g_manager);
  // Settings sections posted as messages arrive now.
  if (g_manager) g_manager->handleMessage();

  if (ext == ".3D" || ext == ".2D") {
    AnnouncedTable table(new CDskTbl);
    if (!table->Load(path.c_str(), nullptr)) {
      previous.Restore();
      return false;
    }
    TraceMessage("End Loading Base\n");
    if (!ShowNewDesk(0, std::move(table), Make3DPort(), "3DPort_0")) {
      previous.Restore();
      return false;
    }
    return true;
  }
  if (ext == ".VXQ" || ext == ".VXP") {
    // The FILE stream loads it; its importer ends with ":MAIN.ATTACH".
    PostPath(":FILE.LOAD", path);
    return true;
  }
  if (ext == ".DXF") {
    PostPath(":DXF.LOAD", path);
    return true;
  }
  if (ext == ".GIF") {
    if (OpenPicturePage(path)) return true;
    previous.Restore();
    return false;
  }
  TraceMessage("Document loading failed\n");
  previous.Restore();
  return false;
}

bool CViewDoc::OpenPicturePage(const std::string& path) {
  CImageBuf picture;
  AnnouncedTable table(new CDskTbl);
  if (!picture.LoadFromFile(path.c_str()) || !BuildPicturePage(picture, *table)) {
    ShowDocumentError("Can't load file :\n" + path);
    return false;
  }
  auto* button = new CBitButton;
  button->command = kNewObjectCommand;
  button->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  return ShowNewDesk(0, std::move(table), button, "Bitmap_0");
}
