// A scene folder for texture tests (g_docFolder points into it, its parent is the
// scratch folder) and a table with a fog record and a few materials.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/scratch_folder.h"
#include "scene/table/doc_paths.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

// A picture as R, G, B bytes, rows top to bottom.
struct Rgb24 {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

class TextureScene : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    std::filesystem::create_directories(At("scene"));
    g_docFolder = At("scene/");
    ASSERT_EQ(table_.Init(16, 16), 1);
  }
  void TearDown() override {
    g_docFolder.clear();
    ScratchFolder::TearDown();
  }

  // `count` materials with the given flags and no entries; the scene's ambient colour.
  void MakeMaterials(int count, std::uint32_t flags, color ambient = {0, 0, 0}) {
    table_.materialEntry = table_.Add(count, sizeof(CMtl), kEntryMaterials);
    for (CMtl& m : Materials()) {
      m.flags = flags;
      m.frames = 1;
      m.pixelEntry = kNoIndex;
      m.paletteEntry = -1;
    }
    table_.fogEntry = table_.Add(1, sizeof(fog), kEntryFog);
    table_.Records<fog>(table_.fogEntry)[0].ambient = ambient;
  }
  std::span<CMtl> Materials() { return table_.Records<CMtl>(table_.materialEntry); }

  // The bytes of an entry, empty when it does not exist.
  std::vector<std::uint8_t> EntryBytes(std::uint16_t index) {
    const std::span<const std::uint8_t> bytes = table_.Records<std::uint8_t>(index);
    if (bytes.empty()) return {};
    const CDskEntry* e = table_.Entry(index);
    const auto* data = static_cast<const std::uint8_t*>(e->data);
    return {data, data + e->bytes};
  }

  // Writes `picture` at `relative` inside the scratch folder with ImageMagick; `format`
  // is ImageMagick's output prefix ("BMP3:", "GIF:", ...).
  void WritePicture(const std::string& relative, const Rgb24& picture, const std::string& format,
                    const std::string& options = "-type TrueColor") {
    const std::string ppm = At("source.ppm");
    const std::string header =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    WriteBytes(ppm, header + std::string(picture.bytes.begin(), picture.bytes.end()));
    std::filesystem::create_directories(std::filesystem::path(At(relative)).parent_path());
    std::string output;
    ASSERT_EQ(Run("convert " + ppm + " " + options + " " + format + At(relative), &output), 0) << output;
  }

  CDskTbl table_;
};

// A picture whose pixel (r, c) is (id, 10 r, 10 c) with id = 1 + r x width + c.
inline Rgb24 NumberedPicture(int width, int height) {
  Rgb24 p{width, height, {}};
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      p.bytes.insert(p.bytes.end(), {std::uint8_t(1 + r * width + c), std::uint8_t(10 * r), std::uint8_t(10 * c)});
    }
  }
  return p;
}
