/*
 * Holds two process-wide callbacks, null until set; each setter swaps in the new pointer and hands
 * back the old one, so a caller can put it back later.
 */
#include "scene/binary3d/save_load_hooks.h"

#include <utility>

namespace {
SceneArchiveWriter g_sceneArchiveWriter = nullptr;
ExtensionReplay g_extensionReplay = nullptr;
}  // namespace

SceneArchiveWriter SetSceneArchiveWriter(SceneArchiveWriter writer) {
  return std::exchange(g_sceneArchiveWriter, writer);
}

ExtensionReplay SetExtensionReplay(ExtensionReplay replay) { return std::exchange(g_extensionReplay, replay); }

SceneArchiveWriter CurrentSceneArchiveWriter() { return g_sceneArchiveWriter; }

ExtensionReplay CurrentExtensionReplay() { return g_extensionReplay; }
