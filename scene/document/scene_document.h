// The scene a document shows, loaded as the program opens a scene file: a binary 3D file
// (".3d", ".2d") read into a table, any other scene through the FILE stream and the
// importer on a bus of its own, its table taken from ":MAIN.ATTACH"; then set up on a
// renderer as a 3D port covering the whole view (group 0) and drawn frame by frame.
//
// It owns the scene globals of the document while it lives: the view layouts
// (g_viewItems) and the scene's folder and file name (g_docFolder, g_docFileName). They
// are set by loading and cleared when it goes away. One document at a time.
#pragma once

#include <memory>
#include <string>

#include "bus/vxq_manager.h"
#include "scene/importer/imp_vxq.h"
#include "vxq/dsk_table.h"
#include "vxq/render.h"

class IScene;

class SceneDocument {
 public:
  SceneDocument();
  ~SceneDocument();
  SceneDocument(const SceneDocument&) = delete;
  SceneDocument& operator=(const SceneDocument&) = delete;

  // Loads `path`; false with `error` set when no table was read or announced.
  bool Load(const std::string& path, std::string& error);
  // The loaded scene; null before a load succeeded.
  CDskTbl* Table() const { return table_; }
  // Group 0, one viewport per view layout, then the scene on the renderer; false with
  // `error` set on failure, without a loaded scene or when it was set up already. The
  // renderer must outlive the document.
  bool InitView(IRender* render, std::string& error);
  // ":RENDER.MORPH" target, source, 0 seconds posted to the renderer as a stream of the bus
  // (its stream only for this message); the morph ends at the next frame drawn at least a
  // millisecond later. False with `error` set when no scene is set up or the renderer
  // cannot join the bus.
  bool Morph(const std::string& target, const std::string& source, std::string& error);
  // One frame: Restore, the scene's Render, Blit; false with `error` set on failure or
  // when no scene is set up.
  bool Frame(std::string& error);

 private:
  class MainStream;

  bool LoadBinary3dFile(const std::string& path, std::string& error);
  bool LoadThroughBus(const std::string& path, std::string& error);

  std::unique_ptr<CDskTbl> binaryTable_;  // a scene read from a binary 3D file
  std::unique_ptr<VXQManager> bus_;
  MainStream* main_ = nullptr;  // owned by the bus
  CDskTbl* table_ = nullptr;
  IScene* scene_ = nullptr;     // owned by the bus
  IRender* render_ = nullptr;
};
