// The folder and file name of the scene the document shows, shared by the scene file
// loader, the document and texture loading (which finds a scene's pictures beside it).
#pragma once

#include <string>

// The folder of the current scene, ending in '/'; for a scene archive the archive's own
// path followed by '/', so names relative to it open its members.
extern std::string g_docFolder;
// The current scene's file name with its extension.
extern std::string g_docFileName;
