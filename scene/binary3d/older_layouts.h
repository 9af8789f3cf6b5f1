// The record layouts of older binary 3D files and their conversion into the current
// records while a file is read: nodes of 67 and 213 bytes, cameras of 47 and 63 bytes,
// lights of other sizes, the environment block, the 36-byte fog record and the 707-byte
// materials with their 256-colour palette.
#pragma once

#include <cstdint>

#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

constexpr std::uint32_t kOldNodeSize = 67;
constexpr std::uint32_t kOldNodeWithFlagsSize = 213;
constexpr std::uint32_t kOldCameraSize = 47;
constexpr std::uint32_t kOldCameraWithClipsSize = 63;
constexpr std::uint32_t kOldFogSize = 36;
constexpr std::uint32_t kOldEnvironmentMax = 256;
// Bytes of the older light record that carry over: name to node.
constexpr std::uint32_t kOldLightKeptBytes = 31;

// Each converts one older element of `size` bytes (one of the sizes above) into `out`.
void ConvertOldNode(const std::uint8_t* in, std::uint32_t size, node& out);
void ConvertOldCamera(const std::uint8_t* in, std::uint32_t size, camera& out);
// Any size from 2 up: bytes past the end of a short record count as zero.
void ConvertOldLight(const std::uint8_t* in, std::uint32_t size, light& out);

// Maps an environment block of `size` bytes (at most kOldEnvironmentMax; missing bytes
// count as zero) into the environment. NaN or out-of-range values are clamped.
void MapOldEnvironment(const std::uint8_t* in, std::uint32_t size, CDskEnv& env);

// Makes the fog entry current (15 bytes): an older 36-byte record is converted, a
// missing one is made with defaults. 0 when the entry has another size or cannot be made.
int RepairFog(CDskTbl& table);
// Moves each fog ambient byte toward white by `ambientBoost` (clamped to 0..1), once:
// the boost is set to 0.
void ApplyAmbientBoost(CDskTbl& table);

// The scene palette index (10..245, of the wanted parity) nearest to R, G, B among the
// palette's entries l + 10; 246 when none is accepted.
std::uint8_t NearestOldPaletteIndex(const std::uint8_t* palette, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                    int parity);

// Converts the older materials into CMtl records when `materialEntry` holds them; does
// nothing when the scene palette is missing. 0 only when memory runs out.
int ConvertOldMaterials(CDskTbl& table);
