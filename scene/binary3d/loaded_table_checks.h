// The checks a table read from outside passes before anything walks it, the same the
// importer's finishing step relies on: slots name entries of their kind, counts stay
// within their blocks, vertex, face, normal and material indices within their entries,
// node links form a forest, key and hide entries are of their kind, terrain grids and
// texture pixels fit their entries, and names end within their fields. What does not
// fit is cut or dropped with a trace line.
#pragma once

#include "vxq/dsk_table.h"

// Everything but the textures, which are read after it.
void RepairLoadedTable(CDskTbl& table);
// Textured materials whose pixel entry cannot hold width x height x frames pixels are
// drawn untextured; frames 0 becomes 1.
void CheckLoadedTextures(CDskTbl& table);
