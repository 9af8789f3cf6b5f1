// The resource file of the program's dialogs, "VXQVorlex.dialogs.xrc" beside the program:
// the render-engine choice (150), the status window (153), the About box (164), the
// picture they show (159), and the Scene Options pages (6002, 148, 6004, 147) with
// their node images (125).
#pragma once

class CResourceFile;

// The file beside the running program, read on first use and again when the program's
// folder changed; null (with a trace line) when it cannot be read.
CResourceFile* DialogResources();
