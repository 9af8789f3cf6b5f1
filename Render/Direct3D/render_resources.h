// The render plug-in's own resource file (the pages of its options sheet),
// "VXQrend.dlr.xrc" beside the program.
#pragma once

class CResourceFile;

// Read once on first use; null (with a trace line) when it cannot be read.
CResourceFile* RenderResources();
