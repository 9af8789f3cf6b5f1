// Terrain drawing: a terrain record's height grid turned into triangle strips, one per
// pair of neighbouring rows, handed one by one to the renderer's strip function through
// one shared vertex buffer.
#pragma once

#include <cstdint>

#include "vxq/dsk_table.h"
#include "vxq/render.h"
#include "vxq/scene_records.h"

// Makes a buffer of n vertices the shared strip buffer (start-up asks for 1024), freeing
// the old one. Returns it, or null for n <= 0 or when memory is short (nothing is then
// drawn).
TERRAIN_Vertex* AllocStripVertices(std::int32_t n);

// Keeps the renderer's strip function (null: nothing is drawn). The box test and the
// strip-begin function travel with it for the renderer's use; the strip builder uses
// neither.
void SetStripCallbacks(TERRAIN_StripCallback drawStrip, TERRAIN_BoxCallback boxInView, int (*beginStrip)());

// Draws a terrain of C columns and R rows, its heights read from the record's
// heightEntry in `table`: R - 1 strips of 2C vertices, x across the columns from 0 to
// width, y across the rows from 0 to depth, z = height x heightScale, normals up, and
// texture coordinates kept 1/1024 off the texture's edges. A strip wider than the buffer
// goes out in bands that share their edge column, so the bands hold exactly the
// vertices of the whole strip. Returns 2C (also when fewer than 2 rows or columns draw
// nothing); 0 for negative counts or a height entry shorter than C x R, which draw
// nothing. The eye position is not used.
std::int32_t BuildTerrainStrips(const CDskTbl& table, const terrain& record, const vector3& eye);
