// The pieces of the scene writer: the record sink, the node, mesh and track records, and
// the texture images with their names.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/writer/record_builder.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

class CDataFile;

// An encoded image to be stored: its file name and whether it goes beside a scene
// archive (the background picture) rather than inside it.
struct SceneImage {
  std::string name;
  bool besideArchive = false;
  std::vector<std::uint8_t> bytes;
};

// Writes records one after another and remembers whether any write failed.
class SceneRecordSink {
 public:
  explicit SceneRecordSink(CDataFile& file) : file_(file) {}
  void Record(std::string_view tag, const RecordPayload& payload);
  // A record without data: enters `tag` as a context, or leaves levels when it is dots.
  void Mark(std::string_view tag);
  bool Failed() const { return failed_; }
  void Fail() { failed_ = true; }

 private:
  CDataFile& file_;
  bool failed_ = false;
};

// Writes the records of one scene; the images of its textured materials are added to
// `images`. `sceneName` names the background picture. False when a record could not be
// written or a mesh cannot be written (the reason in a trace line).
bool WriteSceneTo(CDataFile& file, CDskTbl& table, std::string_view sceneName, std::vector<SceneImage>& images);

// The mesh records of an object (faces, SVERT, SUV, smoothing). False, writing nothing,
// when it needs more than 65,535 texture vertices.
bool WriteMesh(SceneRecordSink& sink, CDskTbl& table, const object& obj, std::string_view nodeName,
               std::size_t ordinaryMaterials);

// The keys of one per-frame track: (frame, value) in frame order, empty for a track
// that does not move. Frames between two keys lie on the line between them.
std::vector<std::pair<std::uint16_t, vector3>> ReduceKeyTrack(std::span<const vector3> track);
// TROT, TMOV and TSCL of per-frame key matrices (more than one).
void WriteKeyTracks(SceneRecordSink& sink, std::span<const matrix> frames, std::string_view nodeName);
// THIDE of per-frame hide bytes, when they change.
void WriteHideTrack(SceneRecordSink& sink, std::span<const std::uint8_t> hide);

// Texture file names made from material names: blanks become '_', lower case, no
// folder separators or drive colons (so a name never leaves the archive or folder), and
// each name differs from the ones taken before.
class TextureNames {
 public:
  std::string Take(std::string_view materialName, std::string_view suffix);

 private:
  std::set<std::string> taken_;
};

// The power-of-two size a texture of width x height is stored at.
struct TextureSize {
  std::int32_t width;
  std::int32_t height;
};
TextureSize PowerOfTwoSize(std::int32_t width, std::int32_t height);

// Encodes the image of a textured material as "name" (JPEG, quality 40), with its alpha
// as the GIF mask the importer reads for colour-keyed 32-bit textures. Background
// pictures keep their size; others take PowerOfTwoSize. False when the material has no
// usable pixels (nothing added) or the encoding fails.
bool EncodeTexture(CDskTbl& table, const CMtl& material, bool background, const std::string& name,
                   std::vector<SceneImage>& images);
