// A scene file loaded as the program opens it: a binary 3D file (".3d", ".2d") read into a
// table, any other scene through the FILE stream and the importer on a bus of its own; then
// drawn by a renderer into group 0 as a 3D port covering the whole view sets it up.
#pragma once

#include <memory>
#include <string>

#include "bus/vxq_manager.h"
#include "scene/importer/imp_vxq.h"
#include "vxq/dsk_table.h"
#include "vxq/render.h"

class IScene;

class OffscreenScene {
 public:
  OffscreenScene();
  ~OffscreenScene();

  // Loads `path`; false with `error` set when no table was read or announced.
  bool Load(const std::string& path, std::string& error);
  // The loaded scene; null before a load succeeded.
  CDskTbl* Table() const { return table_; }
  // Group 0, one viewport per view layout, then the scene on the renderer; false with
  // `error` set on failure.
  bool Init(IRender* render, std::string& error);
  // ":RENDER.MORPH" target, source, 0 seconds posted to the renderer as a stream of the bus
  // (its stream only for this message); the morph ends at the next frame drawn at least a
  // millisecond later. False with `error` set when the renderer cannot join the bus.
  bool Morph(const std::string& target, const std::string& source, std::string& error);
  // One frame: Restore, the scene's Render, Blit; false with `error` set on failure.
  bool Frame(std::string& error);

 private:
  class Document;

  std::unique_ptr<CDskTbl> binaryTable_;  // a scene read from a binary 3D file
  std::unique_ptr<VXQManager> bus_;
  Document* document_ = nullptr;  // owned by the bus
  CDskTbl* table_ = nullptr;
  IScene* scene_ = nullptr;       // owned by the bus
  IRender* render_ = nullptr;
};
