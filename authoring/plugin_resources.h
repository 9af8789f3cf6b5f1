// The plug-in's own resource file (its dialogs), "VXQVorlex.dlf.xrc" beside the program.
#pragma once

class CResourceFile;

// Read once on first use; null (with a trace line) when it cannot be read.
CResourceFile* PluginResources();
