/*
 * Hands two plain functions to the save and load code; the replay function is given no bus, so the
 * one it posts onto is kept in a file-level pointer.
 */
#include "app/scene_save_hooks.h"

#include "scene/binary3d/save_load_hooks.h"
#include "scene/extension/vxq_ext.h"
#include "scene/writer/scene_writer.h"

namespace {

IVXQManager* g_replayBus = nullptr;

int ReplayOntoProgramBus(CDskTbl& table) { return g_replayBus ? ReplayAndDropExtension(table, *g_replayBus) : 0; }

}  // namespace

void RegisterSceneSaveHooks(IVXQManager& bus) {
  // Set before the replay is registered, so a call through it finds the bus.
  g_replayBus = &bus;
  SetSceneArchiveWriter(&SaveSceneArchive);
  SetExtensionReplay(&ReplayOntoProgramBus);
}

void UnregisterSceneSaveHooks() {
  SetSceneArchiveWriter(nullptr);
  SetExtensionReplay(nullptr);
  g_replayBus = nullptr;
}
