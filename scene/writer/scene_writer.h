// Writes a whole scene table as scene records (the records the importer reads back) with
// the textures of its materials as JPEG images, and saves scene archives (".vxq").
#pragma once

#include <string>

class CDataFile;
class CDskTbl;

// Where WriteSceneRecords puts the texture images: empty for nowhere, a folder, or an
// archive followed by a backslash ("house.vxq\"), whose images go inside it except the
// background picture, which goes beside it. Set by the caller before each write.
extern std::string g_textureFolder;

// Writes the records of `table` into `file` and its textures as g_textureFolder says.
// 1 when every record and every image was written, else 0 (with a trace line).
int WriteSceneRecords(CDataFile* file, CDskTbl* table);

// Saves `table` as the scene archive `path`: "main.xql" and the textures inside, the
// background picture beside it. The new archive is built beside the old one and takes
// its place only once every byte is written; 1 on success, else 0 with the old archive
// left as it was.
int SaveSceneArchive(CDskTbl& table, const char* path);
