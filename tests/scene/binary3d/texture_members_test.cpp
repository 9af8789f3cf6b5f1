// Texture images in the binary 3D file: names that could leave the archive or meet
// another texture's keep their pixels in the record stream, a pixel entry shared by two
// materials travels once, and memory blocks neither write nor read any file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/open_counter.h"
#include "common/temp_folder.h"
#include "saved_scene.h"

namespace {

std::vector<std::string> Members(const std::string& archive) {
  std::vector<std::string> names;
  FILE* pipe = popen(("python3 -c \"import zipfile,sys; print('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))\" '" +
                      archive + "'").c_str(),
                     "r");
  char line[512];
  while (pipe && fgets(line, sizeof line, pipe)) names.emplace_back(line, strcspn(line, "\n"));
  if (pipe) pclose(pipe);
  return names;
}

std::vector<std::uint8_t> BlockOf(const CDskTbl& t, std::uint16_t index) {
  const CDskEntry* e = t.Entry(index);
  const auto* p = static_cast<const std::uint8_t*>(e->data);
  return {p, p + e->bytes};
}

// A table of textured 24-bit materials, each with its own picture unless `shared` names
// the material whose pixel entry it uses.
void BuildMaterials(CDskTbl& t, const std::vector<std::pair<const char*, int>>& materials) {
  BuildSavedScene(t);
  std::vector<CMtl> records;
  for (const auto& [name, shared] : materials) {
    const std::uint16_t pixels =
        shared >= 0 ? records[shared].pixelEntry : AddPixels(t, SmoothPixels(8, 4, 3));
    records.push_back(TexturedMaterial(name, pixels, 8, 4, 24));
  }
  records.push_back(MakeBackgroundMaterial("Back"));
  const std::uint16_t entry = t.materialEntry;
  t.SetEntry(entry, std::uint32_t(records.size()), sizeof(CMtl), kEntryMaterials);
  std::memcpy(t.Entry(entry)->data, records.data(), records.size() * sizeof(CMtl));
}

TEST(TextureMembers, UnsafeOrCollidingNamesStayInTheStream) {
  TempFolder temp("binary3d_names_");
  const std::string folder = temp.Path() + "/inner";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/names.3d";
  CDskTbl scene;
  BuildMaterials(scene, {{"Wood", -1}, {"wood", -1}, {"../up", -1}, {"c:d", -1}, {"x", -1}, {"x_1", -1}, {"a\\b", -1}});
  ASSERT_EQ(scene.Save(path.c_str(), nullptr), 1);
  EXPECT_EQ(Members(path), (std::vector<std::string>{".3d", "Wood.jpg", "x.jpg", "x_1.jpg"}));
  EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/up.jpg"));

  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(path.c_str(), nullptr), 1);
  const auto before = scene.Records<CMtl>(scene.materialEntry);
  const auto after = loaded.Records<CMtl>(loaded.materialEntry);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i : {1u, 2u, 3u, 6u}) {
    EXPECT_TRUE(after[i].flags & mtlflag::textured) << after[i].name;
    EXPECT_EQ(BlockOf(loaded, after[i].pixelEntry), BlockOf(scene, before[i].pixelEntry)) << after[i].name;
  }
  for (std::size_t i : {0u, 4u, 5u}) EXPECT_EQ(+loaded.Entry(after[i].pixelEntry)->bytes, 8u * 4u * 3u);
}

TEST(TextureMembers, SharedPixelEntryTravelsOnce) {
  TempFolder temp("binary3d_shared_");
  const std::string path = temp.Path() + "/shared.3d";
  CDskTbl scene;
  BuildMaterials(scene, {{"Stone", -1}, {"Stone2", 0}});
  ASSERT_EQ(scene.Save(path.c_str(), nullptr), 1);
  EXPECT_EQ(Members(path), (std::vector<std::string>{".3d", "Stone.jpg"}));
  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(path.c_str(), nullptr), 1);
  const auto m = loaded.Records<CMtl>(loaded.materialEntry);
  ASSERT_EQ(+m[0].pixelEntry, +m[1].pixelEntry);
  for (int i : {0, 1}) {
    EXPECT_TRUE(m[i].flags & mtlflag::textured) << i;
    EXPECT_EQ(+m[i].width, 8) << i;
    EXPECT_EQ(+m[i].height, 4) << i;
    EXPECT_EQ(+m[i].bitsPerPixel, 24) << i;
  }
  EXPECT_EQ(+loaded.Entry(m[0].pixelEntry)->bytes, 8u * 4u * 3u);
}

TEST(TextureMembers, MemoryBlocksTouchNoFiles) {
  TempFolder temp("binary3d_memory_");
  const std::string path = temp.Path() + "/doc.3d";
  CDskTbl scene;
  BuildSavedScene(scene);
  // A copy to memory writes nothing beside the document.
  std::vector<std::uint8_t> block;
  ASSERT_EQ(scene.Save(path.c_str(), &block), 1);
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));

  // A block whose material waits for an archive image: pasting it reads no file, even
  // with the document's archive (which holds that image) at the path given.
  ASSERT_EQ(scene.Save(path.c_str(), nullptr), 1);
  CDskTbl fromFile;
  ASSERT_EQ(fromFile.Load(path.c_str(), nullptr), 1);
  std::vector<std::uint8_t> marked;
  {
    CDskTbl placeholders;
    BuildSavedScene(placeholders);
    CMtl& wood = placeholders.Records<CMtl>(placeholders.materialEntry)[0];
    wood.flags |= mtlflag::imageMember;
    placeholders.SetEntry(wood.pixelEntry, 1, 1, kEntryPixels);
    ASSERT_EQ(placeholders.Save("", &marked), 1);
  }
  OpenCounter opens(path);
  CDskTbl pasted;
  ASSERT_EQ(pasted.Load(path.c_str(), &marked), 1);
  EXPECT_EQ(opens.Take(), 0);
  const CMtl& wood = pasted.Records<CMtl>(pasted.materialEntry)[0];
  EXPECT_FALSE(wood.flags & mtlflag::textured);
}

}  // namespace
