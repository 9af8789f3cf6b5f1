// Each photo of a series decoded once, when the series is loaded: while its rows pass
// they are box-averaged into the frame an export at the current settings writes and into
// the preview's texture, so its full-size pixels are never kept. A JPEG photo is decoded
// no larger than the larger of the two needs (the library scales by eighths).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/image_record.h"
#include "platform/heap.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"
#include "vxq/texture_budget.h"

// The video memory of the renderer's default driver: the preview's textures are made no
// larger than what the renderer keeps of them within it (pictures of a shape within 3:1).
inline constexpr std::uint64_t kRendererVideoMegabytes = 64;

struct HeapBlockFree {
  void operator()(std::uint8_t* block) const { HeapFree(block); }
};

struct DecodedPicture {
  std::string label;  // the picture's material in the preview
  std::string path;
  int turns = 0;      // quarter turns applied to the frame and the texture
  int width = 0;      // the photo's size, turned
  int height = 0;
  // The export frame (turned R, G, B, before tone correction) in the series' block of
  // frames, and the size it was made for; null when the photo could not be read or an
  // export took the block over.
  int frameWidth = 0;
  int frameHeight = 0;
  std::uint8_t* frame = nullptr;
  // The preview's texture, turned R, G, B from the common heap; null once a table took it.
  int textureWidth = 0;
  int textureHeight = 0;
  std::unique_ptr<std::uint8_t, HeapBlockFree> texture;
};

// The largest texture side the renderer keeps for the photos of the series (of a shape
// within 3:1).
int PreviewTextureSide(const ImageRecords& records);

// Decodes every photo of `records` once, turned by `turns`, making its frame at
// frameWidth x frameHeight and its preview texture. The frames lie one after another in
// `frames`, as in the strip an export stacks them in, so that the export can take the
// block as its strip. A photo that cannot be read gives an entry without frame or texture.
std::vector<DecodedPicture> DecodeSeries(const ImageRecords& records, int turns, int frameWidth, int frameHeight,
                                         std::vector<std::uint8_t>& frames);

// Decodes the photo of `record` (one of `series`) into its frame alone: frameWidth x
// frameHeight R, G, B into `frame`, turned by `turns`, at the scale DecodeSeries decodes
// it, so the frame has the same bytes as one made with the series. False when the photo
// cannot be read.
bool DecodeFrame(const ImageRecord& record, const ImageRecords& series, int turns, int frameWidth, int frameHeight,
                 std::uint8_t* frame);

// Hands the picture's texture to `material` of `table`, which frees the material's shade
// ramp; the material becomes a textured R, G, B one of the texture's size, mapped to the
// photo. False (nothing changed) without a texture or when the table is full.
bool InstallTexture(CDskTbl& table, CMtl& material, DecodedPicture& picture);

// Turns a width x height R, G, B picture clockwise by `turns` quarter turns into `out`.
void TurnFrame(const std::uint8_t* in, int width, int height, int turns, std::uint8_t* out);
