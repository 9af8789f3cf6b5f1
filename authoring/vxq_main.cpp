// The handler stream: message dispatch, the command table, the batch chain and the send
// operations.
#include "authoring/vxq_main.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/trace.h"
#include "authoring/file_copy.h"
#include "authoring/my_message_box.h"
#include "authoring/output_settings.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "platform/message_queue.h"
#include "platform/virtual_keys.h"
#include "platform/window_messages.h"
#include "scene/record_file/file_inp_records.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"

namespace {

// Command ids of the program's authoring buttons.
enum Command {
  kNewObject = 33001, kLoadVorlex = 33002, kOpenProject = 33003, kInsertPanorama = 33006, kZoomIn = 33007,
  kZoomReset = 33008, kZoomOut = 33009, kSaveObject = 33010, kSaveProject = 33011, kPreview = 33014,
  kInsertBackground = 33015, kObjectInfo = 33017, kOutputOptions = 33018,
};

// A quarter-turn count brought into 0..3 (-1 and 3 turn the same way).
int QuarterTurns(long turns) { return static_cast<int>(((turns % 4) + 4) % 4); }

}  // namespace

CVXQmain::CVXQmain() = default;

CVXQmain::~CVXQmain() = default;

// The stream is constructed on the first call and every caller shares it, with its series and
// pending archive.
CVXQmain& VorlexStream() {
  static CVXQmain stream;
  return stream;
}

int CVXQmain::init(const char*, HWND owner) {
  ownerWindow = owner;
  return 0;
}

// Drops only the picture records; currentFile, the decoded frames and g_vorlex keep their values.
int CVXQmain::close() {
  images.clear();
  return 0;
}

// The four Send methods share the buffer text_: text beyond its size is cut, and an argument must
// not point into text_ itself, as the formatting would read what it overwrites.
void CVXQmain::SendPath(const char* text) {
  std::snprintf(text_, sizeof text_, "%s", text);
  manager->writePath(text_);
}

void CVXQmain::SendText(const char* text) {
  std::snprintf(text_, sizeof text_, "%s", text);
  manager->putString(text_);
}

// The arguments are variadic, so a std::string has to be passed as c_str().
void CVXQmain::SendPathF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(text_, sizeof text_, format, args);
  va_end(args);
  manager->writePath(text_);
}

void CVXQmain::SendTextF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(text_, sizeof text_, format, args);
  va_end(args);
  manager->putString(text_);
}

void CVXQmain::RedrawView() {
  SendPath(":MAIN.SHOW.WINDOW");
  manager->putByte(0);
}

// Returns 1 only with at least two pictures and a table that has both its directory and node
// entries. A null or empty `action` makes it a silent test.
int CVXQmain::HasImages(const char* action) {
  const CDskTbl* table = g_vorlex.attachedTable;
  if (images.size() >= 2 && table && table->Exists(table->directoryEntry) && table->Exists(table->nodeEntry)) {
    return 1;
  }
  // A batch run has nobody to ask and no chooser to open.
  if (action && *action && !g_vorlex.batch) {
    const int answer = MyMessageBox(kBoxOkCancel, "WARNING",
                                    "                   Can't %s, no images loaded.              \n"
                                    "                Do you want to launch image selection dialog?              ",
                                    action);
    // Answer 2 declines; any other opens the chooser. The result is 0 even if pictures were then
    // loaded, so the caller stops and the user has to repeat the action.
    if (answer != 2) OnFileNew();
  }
  return 0;
}

// Routes by the first path element. Messages under rootName go to HandleMain; of the others only
// DATA.MATERIAL is handled, to learn about material maps. The rest are ignored, and the result is
// 0 in each case.
int CVXQmain::onMessage() {
  const MessagePath& path = *manager->path;
  if (rootName != path.get(0, MessagePath::kAbsolute)) {
    if (std::strcmp(path.get(0, MessagePath::kAbsolute), "DATA") == 0 &&
        std::strcmp(path.get(1, MessagePath::kAbsolute), "MATERIAL") == 0) {
      HandleMaterial();
    }
    return 0;
  }
  // HandleMain reads these members rather than the path, so they have to be set before the call.
  element1 = path.get(1, MessagePath::kAbsolute);
  element2 = path.get(2, MessagePath::kAbsolute);
  HandleMain();
  return 0;
}

void CVXQmain::HandleMaterial() {
  const MessagePath& path = *manager->path;
  const std::string material = path.get(2, MessagePath::kAbsolute);
  const std::string property = path.get(3, MessagePath::kAbsolute);
  if (property == "MAPNAME") {
    const std::string map = manager->getString();
    if (material.empty() || map.empty()) return;
    // MeasureImages looks here for a record that has a name but no path.
    materialMaps[material] = map;
    // While a panorama is set, each map name that arrives, whatever its material, replaces the
    // panorama's map name.
    if (!g_vorlex.panoramaFile.empty()) g_vorlex.panoramaMapName = PathBaseName(map);
  } else if (property == "ROTATE") {
    const float degrees = manager->getFloat();
    // Not a number turns nothing.
    const float turns = std::isfinite(degrees) ? std::trunc(degrees * 0.011111111f) : 0.0f;
    // Degrees are cut to whole quarter turns: 200 gives 2, and -100 gives -1, which becomes 3. The
    // fmod comes before the cast because a huge finite angle might not fit in a long.
    g_vorlex.rotation = QuarterTurns(static_cast<long>(std::fmod(turns, 4.0f)));
  }
}

// Each branch reads its payload in the order the values were written; a different number or order
// of reads would give the later fields wrong values. Unknown elements are ignored.
void CVXQmain::HandleMain() {
  const std::string& what = element1;
  if (what == "ATTACH") {
    AttachScene(BusGetPointer<CDskTbl>(*manager));
    SendPathF(":DATA.NODE.%s.CLIPNEAR", kCameraName);
    manager->putFloat(10.0f);
    SendPathF(":DATA.NODE.%s.CLIPFAR", kCameraName);
    manager->putFloat(10000.0f);
  } else if (what == "CONTROL") {
    if (element2 != "DMOV") return;
    float values[6] = {};
    // The payload is sequential, so the fourth and fifth values can be reached only by reading
    // those before them.
    for (float& v : values) v = manager->getFloat();
    SwitchFrame(values[3], values[4]);
  } else if (what == "SCREEN") {
    if (element2 != "SIZE") return;
    g_vorlex.screenWidth = manager->getInt();
    g_vorlex.screenHeight = manager->getInt();
  } else if (what == "FINISH") {
    OnFinish(manager->getString());
  } else if (what == "BUTTON") {
    OnButton(manager->getInt());
  } else if (what == "WINDOW") {
    void* pointer = BusGetPointer<void>(*manager);
    if (element2 == "TOOLBAR") {
      g_vorlex.programToolBar = pointer;
    } else if (element2 == "MAIN") {
      g_vorlex.applicationObject = pointer;
      ApplyHostWindow();
    } else if (element2 == "VIEW") {
      g_vorlex.programView = pointer;
      ApplyHostWindow();
    }
  } else if (what == "FILE") {
    if (element2 == "OUTPUT") {
      // Naming an output file is what starts batch mode: HasImages stops asking, OnFinish begins
      // to react, and a failed load ends the run. It has to come before the load if the frames are
      // to be decoded at the size of this output.
      outputPath = manager->getString();
      g_vorlex.batch = 1;
    } else if (element2 == "LOAD") {
      OnLoad(manager->getString());
    } else if (element2 == "CLOSE") {
      OnFileClosed(manager->getString());
    } else if (element2 == "ROTATE") {
      // The message gives degrees, and the integer division drops what is short of a quarter turn:
      // 45 gives 0, 270 gives 3 and 450 gives 5, which wraps to 1.
      g_vorlex.rotation = QuarterTurns(manager->getInt() / 90);
    } else if (element2 == "REVERSE") {
      g_vorlex.reverse = manager->getInt();
    } else {
      // A pointer to member selects the one setting to change, so the load, set and save steps are
      // written once. An unknown element leaves before the settings are touched.
      int OutputSettings::*value = element2 == "HTML"    ? &OutputSettings::saveHtml
                                   : element2 == "PANEL" ? &OutputSettings::savePanel
                                   : element2 == "WIDTH" ? &OutputSettings::outputWidth
                                   : element2 == "HEIGHT" ? &OutputSettings::outputHeight
                                                          : nullptr;
      if (!value) return;
      LoadSettings();
      g_settings.*value = manager->getInt();
      SaveSettings();
    }
  }
}

void CVXQmain::ApplyHostWindow() {
  SendPath(":RENDER.MIPMAP");
  manager->putByte(0);
  LoadSettings();
}

// Only posts messages: the status text, then the exit request with the delay before the exit
// status. Control returns to the caller, which must not start further work.
void CVXQmain::EndBatch(const std::string& status, std::int32_t delay, std::int32_t exitStatus) {
  SendPath(":MAIN.SHOW.STATUS");
  SendText(status.c_str());
  SendPath(":MAIN.EXIT");
  manager->putInt(static_cast<std::uint32_t>(delay));
  manager->putInt(static_cast<std::uint32_t>(exitStatus));
}

// currentFile is set first because LoadImageList parses it; a successful load then replaces it
// with the series name.
void CVXQmain::OnLoad(const std::string& path) {
  currentFile = path;
  int result;
  if (path.empty()) {
    result = OnFileNew();
  } else if (IsImageType(path)) {
    result = LoadImageList();
  } else {
    result = BUS_E_READ;
  }
  if (result != 0 && g_vorlex.batch) {
    char status[1100];
    std::snprintf(status, sizeof status, "Can' load images %s", path.c_str());
    // An empty result ends the run without delay; other failures leave the status up for
    // kBatchExitDelay.
    EndBatch(status, result == BUS_E_EMPTY ? 0 : kBatchExitDelay, kBatchFailureStatus);
  }
}

// Serves two kinds of closed file. If it is the recording a pending archive waits for, the archive
// is completed and the preview or batch save that needed it goes on. Any other path counts as an
// ordinary file, for which the panorama is fitted.
void CVXQmain::OnFileClosed(const std::string& path) {
  if (pendingArchive_.archive && path == pendingArchive_.recording) {
    // The pending entry is emptied before the archive is completed, so a second close of the same
    // recording can't complete it twice.
    PendingArchive archive = std::move(pendingArchive_);
    pendingArchive_ = {};
    const bool complete = CompleteArchive(archive);
    if (exportState == kExportPreview) {
      if (complete) OpenPreview();
      else exportState = kExportReady;
      return;
    }
    if (batchSavePending_) {
      // OnFinish set this flag when it put off the end of the batch; the run ends here with the
      // archive's result.
      batchSavePending_ = false;
      char status[1100];
      if (complete) {
        std::snprintf(status, sizeof status, "File %s\n is stitched successfully!", currentFile.c_str());
        EndBatch(status, kBatchExitDelay, 0);
      } else {
        std::snprintf(status, sizeof status, "Can't save object %s", currentFile.c_str());
        EndBatch(status, kBatchExitDelay, kBatchFailureStatus);
      }
    }
    return;
  }
  if (exportState == kExportPreview) return;  // the preview page opens with the exports
  if (path.empty()) return;
  FitPanorama();
  // Only the file the stream itself is working on is registered.
  if (path == currentFile) {
    SendPath(":FILE.REGISTER");
    SendText(path.c_str());
  }
}

bool CVXQmain::CompleteArchive(PendingArchive& archive) {
  // FILE leaves no recording, or an incomplete one never named, when it could not store it.
  const std::optional<std::vector<char>> records = ReadDataFile(archive.recording);
  // The recording is deleted before the outcome is tested, so neither success nor failure leaves
  // it behind.
  std::remove(archive.recording.c_str());
  // The order of the tests matters: `records` is checked before it is dereferenced, and Commit is
  // not reached when Add fails.
  if (!records ||
      !archive.archive->Add(kSceneRecordMember, records->data(), static_cast<std::uint32_t>(records->size())) ||
      !archive.archive->Commit()) {
    MyMessageBox(BUS_E_WRITE, "WARNING", "Can't make file %s", archive.target.c_str());
    return false;
  }
  return true;
}

// Drives a batch run in two phases: after "loading" it posts a finish request named "stitching",
// and that phase does the save. A series of one picture ends the run as a failure.
void CVXQmain::OnFinish(const std::string& phase) {
  if (!g_vorlex.batch) return;
  if (phase == "loading") {
    if (images.size() > 1) {
      SendPath(":MAIN.FINISH");
      SendText("stitching");
    } else {
      EndBatch("Can't load images...", kBatchExitDelay, kBatchFailureStatus);
    }
  } else if (phase == "stitching") {
    // From here on currentFile names the output, so the status texts below and in OnFileClosed
    // report it rather than the source series.
    currentFile = outputPath;
    const int result = OnFileSave(outputPath.empty() ? 1 : 0);
    // A successful save may still wait for its recording; ending now would exit before
    // CompleteArchive has run, so OnFileClosed ends the batch instead.
    if (result == 0 && pendingArchive_.archive) {
      batchSavePending_ = true;  // ends when the archive is complete
      return;
    }
    char status[1100];
    if (result == 0) {
      std::snprintf(status, sizeof status, "File %s\n is stitched successfully!", currentFile.c_str());
      EndBatch(status, kBatchExitDelay, 0);
    } else {
      std::snprintf(status, sizeof status, "Can't save object %s", currentFile.c_str());
      EndBatch(status, kBatchExitDelay, kBatchFailureStatus);
    }
  }
}

void CVXQmain::OnButton(int id) {
  TraceMessage("CVXQmain::button %d\n", id);
  switch (id) {
    case kNewObject: TraceMessage("OnFileNew  \n"); OnFileNew(); break;
    case kLoadVorlex: TraceMessage("OnFileOpen \n"); OnFileOpen(); break;
    case kOpenProject: TraceMessage("OnProjOpen \n"); OnProjOpen(); break;
    case kInsertPanorama: TraceMessage("OnPanorama \n"); OnPanorama(); break;
    // Page Down zooms in and Page Up zooms out.
    case kZoomIn: PostZoomKey(VK_NEXT); break;
    case kZoomReset: ZoomReset(); break;
    case kZoomOut: PostZoomKey(VK_PRIOR); break;
    case kSaveObject: TraceMessage("OnFileSave \n"); OnFileSave(1); break;
    case kSaveProject: TraceMessage("OnProjSave \n"); OnProjSave(1); break;
    case kPreview: TraceMessage("OnPreview  \n"); OnPreview(); break;
    case kInsertBackground: TraceMessage("OnBackgrnd \n"); OnBackgrnd(); break;
    case kObjectInfo: TraceMessage("OnInfo     \n"); OnInfo(); break;
    case kOutputOptions: TraceMessage("OnOptions\n"); OnOptions(); break;
    default: break;
  }
}

void CVXQmain::ZoomReset() {
  if (CDskTbl* table = g_vorlex.attachedTable) {
    const auto cameras = table->Records<camera>(table->cameraEntry);
    // The index comes from the table's view and is checked against the camera count, which also
    // covers a table without cameras. The redraw follows even when nothing was reset.
    if (table->view.currentCamera < cameras.size()) cameras[table->view.currentCamera].fov = g_vorlex.resetFieldOfView;
  }
  RedrawView();
}

void CVXQmain::PostZoomKey(std::uint32_t key) {
  // The program's view zooms on these keys as if the user had pressed them.
  PostThreadMessage(WM_KEYDOWN, key, 0);
}
