// The scene tree window's resource file, "VXQVorlex.tree.xrc" beside the program: the
// node icons (bitmap 125).
#pragma once

class CResourceFile;

// The file beside the running program, read once per program folder; null (with a
// trace line) when it cannot be read.
CResourceFile* TreeResources();
