// The authoring plug-in's process-wide values: the batch flag, the series' rotation and
// sizes, the attached scene table, the host's window pointers and screen size, and the
// inserted panorama or background. One set per process, as there is one handler stream.
#pragma once

#include <cstdint>
#include <string>

#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

struct VorlexState {
  // Set by "MAIN.FILE.OUTPUT": a command-line run without a window. Never cleared.
  int batch = 0;
  // Quarter turns applied to every source picture; nonzero when the series runs backwards.
  int rotation = 0;
  int reverse = 0;

  // The table the program attached last, and the records taken from it by AttachScene.
  CDskTbl* attachedTable = nullptr;
  node* nodes = nullptr;
  nodestate* nodeStates = nullptr;
  CMtl* materials = nullptr;
  // Index of the first picture node of the preview scene.
  int firstPictureNode = 3;

  // Pointers the program announces; kept only (the profile is the program's anyway).
  void* applicationObject = nullptr;
  void* programView = nullptr;
  void* programToolBar = nullptr;

  int screenWidth = 640;
  int screenHeight = 480;
  // Field of view restored by "Zoom Reset": the attached camera's at attach time.
  float resetFieldOfView = 45.0f;
  // Field of view of the camera fitted to an inserted panorama (else the reset value).
  float panoramaFieldOfView = 45.0f;

  std::string panoramaFile;
  std::string backgroundFile;
  std::string panoramaMapName;

  // Largest width and height over the series, the larger of the two, and the distance
  // at which the preview camera sees the pictures whole.
  float sourceWidth = 0.0f;
  float sourceHeight = 0.0f;
  float sceneSize = 0.0f;
  float cameraDistance = 0.0f;

  // Path of the last save, and the material name the saved frames are written under.
  std::string savedPath;
  std::string objectMaterialName = "Vorlex";
  // Colour of the page around the frames; every export replaces it.
  color pageColour{255, 255, 255};
};

extern VorlexState g_vorlex;

// Names of the preview scene's camera, object node and panorama node.
inline constexpr const char* kCameraName = "Camera";
inline constexpr const char* kObjectNodeName = "Vorlex";
inline constexpr const char* kPanoramaNodeName = "panorama";
// Extensions of the pictures a series may consist of: upper case, each followed by a blank.
inline constexpr const char* kImageTypes = ".JPG .TIF .TGA .BMP .GIF ";
// Exit status of a batch run whose work failed (":MAIN.EXIT" second value).
inline constexpr std::int32_t kBatchFailureStatus = 1;
// Milliseconds ":MAIN.EXIT" asks the program to wait after a publish, so a window can show
// the last status text; a batch run has written it to the terminal and does not wait.
inline constexpr std::int32_t kBatchExitDelay = 3000;
