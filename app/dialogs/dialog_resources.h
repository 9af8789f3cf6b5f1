// The resource file of the program's dialogs, "VXQVorlex.dialogs.xrc" beside the program:
// the render-engine choice (150), the status window (153), the About box (164) and
// the picture they show (159).
#pragma once

class CResourceFile;

// The file beside the running program, read on first use and again when the program's
// folder changed; null (with a trace line) when it cannot be read.
CResourceFile* DialogResources();
