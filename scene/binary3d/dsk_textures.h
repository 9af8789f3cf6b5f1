// Material textures of the binary 3D file: on a save each texture leaves the record stream
// and becomes image members of the archive (".jpg" colour, ".gif" mask) named after its
// material, with a one-byte placeholder left in the stream; a load reads them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

// The path of the last load: the archive whose members a load's textures are read from.
extern std::string g_loadedFile;

struct TextureMember {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// With `members`: encodes the image members of every textured material (JPEG quality
// 90, and a mask for alpha and colour-keyed textures) and marks the materials whose
// images go to the archive (flags bits 8 and 9). A texture whose name would leave the
// archive or meet another's, or whose pixels no image format holds, stays in the record
// stream unmarked. A pixel entry shared by several materials is encoded once. 0 when an
// image cannot be encoded.
// Without `members`: moves the pixel entries of the marked materials into `spare`
// (SaveTexture), leaving one-byte placeholders; SwapMatching brings them back.
int SaveTextures(std::vector<TextureMember>* members, CDskTbl& table, CDskTbl& spare);
// Moves the pixel entry of one image of a material (its own, or with `header` its second
// image) into `spare`, leaving a one-byte placeholder. 0 without a pixel entry.
int SaveTexture(CDskTbl& table, CDskTbl& spare, CMtl& material, secondImageHeader* header);

// Reads one image of a material back into its pixel entry: from the entry itself when it
// holds an encoded image, else (with `fromFiles`) from the members named after the
// material beside g_loadedFile. 0 when no image is found; a material then loses its
// textured flag.
int LoadTexture(CDskTbl& table, CMtl& material, secondImageHeader* header, bool fromFiles);
// Clears flags bits 8 and 9 of every material.
void ClearImageMarks(CDskTbl& table);
