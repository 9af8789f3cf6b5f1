// The steps of CDskTbl::Save and CDskTbl::Load that other scene modules provide and
// register at start-up: the scene record writer that saves ".vxq" documents, and the
// replay of the table's extension message stream onto the bus after a load.
#pragma once

#include "vxq/dsk_table.h"

// Writes the table as a scene archive at `path`; 1 on success.
using SceneArchiveWriter = int (*)(CDskTbl& table, const char* path);
// Posts the messages of the table's extension stream; 1 when it ended normally.
using ExtensionReplay = int (*)(CDskTbl& table);

// Each returns the hook that was set before. Without a writer a ".vxq" save fails;
// without a replay the stream is dropped unread (a trace line says so).
SceneArchiveWriter SetSceneArchiveWriter(SceneArchiveWriter writer);
ExtensionReplay SetExtensionReplay(ExtensionReplay replay);
SceneArchiveWriter CurrentSceneArchiveWriter();
ExtensionReplay CurrentExtensionReplay();
