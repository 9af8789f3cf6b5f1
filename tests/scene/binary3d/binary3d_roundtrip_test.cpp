// Binary 3D files and memory blocks saved and loaded back: every entry returns at its
// index, textures travel as archive images, a second round gives the same bytes, and a
// save that meets a full disk leaves the old file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/file_bytes.h"
#include "common/same_table.h"
#include "common/temp_folder.h"
#include "common/write_fault.h"
#include "imaging/data_file.h"
#include "scene/binary3d/dsk_textures.h"
#include "saved_scene.h"

namespace {

// What a round trip changes on purpose: run-time node states and the replayed
// extension stream are dropped on loading.
TableComparison RoundTripChanges(const CDskTbl& saved) {
  TableComparison how;
  how.skipEntries = {std::uint16_t(saved.nodeStateEntry), std::uint16_t(saved.extEntry)};
  how.skipSlots = {int(DskSlot::nodeState), int(DskSlot::ext)};
  how.facesAsSets = true;  // sorted by material when loaded
  return how;
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The member ".3d" of a saved archive.
std::string RecordMember(const std::string& archive) {
  CDataFile file((archive + "/.3d").c_str());
  if (!file.Open((archive + "/.3d").c_str(), CDataFile::kModeRead) || !file.GetBuffer()) return {};
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetSize());
}

// Equal byte strings; otherwise the sizes and the first differing offset.
template <typename Bytes>
::testing::AssertionResult SameBytes(const Bytes& a, const Bytes& b) {
  if (a == b) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << at;
}

std::string KeepFolderOr(const TempFolder& temp) {
  const char* keep = std::getenv("VXQ_TEST_KEEP");
  return keep && *keep ? keep : temp.Path();
}

TEST(Binary3dMemory, RoundTripKeepsEveryEntryAndTexturePixels) {
  CDskTbl scene;
  BuildSavedScene(scene);
  std::vector<std::uint8_t> block;
  ASSERT_EQ(scene.Save("", &block), 1);
  CDskTbl loaded;
  ASSERT_EQ(loaded.Load("", &block), 1);
  // Textures stay in the stream, untouched and unmarked.
  EXPECT_TRUE(SameTable(scene, loaded, RoundTripChanges(scene)));
  EXPECT_EQ(+loaded.extEntry, kNoIndex);
  for (const CMtl& m : loaded.Records<CMtl>(loaded.materialEntry))
    EXPECT_EQ(m.flags & (mtlflag::imageMember | mtlflag::secondImageMember), 0u) << m.name;
  const auto ground = loaded.Records<terrain>(loaded.terrainEntry);
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_EQ(+ground[0].heights, +loaded.Entry(ground[0].heightEntry)->data);

  std::vector<std::uint8_t> again;
  ASSERT_EQ(loaded.Save("", &again), 1);
  CDskTbl second;
  ASSERT_EQ(second.Load("", &again), 1);
  std::vector<std::uint8_t> third;
  ASSERT_EQ(second.Save("", &third), 1);
  EXPECT_TRUE(SameBytes(again, third));
}

TEST(Binary3dFile, RoundTripMovesTexturesIntoTheArchive) {
  TempFolder temp("binary3d_");
  const std::string folder = KeepFolderOr(temp);
  const std::string path = folder + "/roundtrip.3D";
  CDskTbl scene;
  BuildSavedScene(scene);
  ASSERT_EQ(scene.Save(path.c_str(), nullptr), 1);

  // Outside judges: the archive's members, and every texture image.
  const std::string listing = Shell("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                  "print(z.testzip()); print(' '.join(sorted(z.namelist())))\" '" + path + "'");
  EXPECT_EQ(listing, "None\n.3d Glass.gif Glass.jpg Keyed.gif Keyed.jpg Wood.jpg\n");
  const std::string images = folder + "/images";
  std::filesystem::create_directories(images);
  Shell("cd '" + images + "' && python3 -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1]).extractall()\" '" + path +
      "'");
  EXPECT_EQ(Shell("identify -format '%m %wx%h %[colorspace]\\n' '" + images + "/Wood.jpg' '" + images + "/Keyed.gif' '" +
                images + "/Glass.gif'"),
            "JPEG 16x8 sRGB\nGIF 8x8 sRGB\nGIF 8x8 sRGB\n");
  EXPECT_EQ(Shell("identify -format '%[fx:round(255*maxima)] %[fx:round(255*minima)]\\n' '" + images + "/Keyed.gif'"),
            "255 0\n");

  // A walk of the record stream: banner first, end last, and each texture moved to the
  // archive leaves a one-byte placeholder (flags bit 8 on its material).
  const std::string walk = Shell(std::string("python3 ") + WALK_3D + " '" + path + "'");
  EXPECT_EQ(walk.substr(0, walk.find('\n')), "banner VIEWER DATA VER 98.02.01");
  EXPECT_EQ(walk.substr(walk.size() - 4), "end\n");
  for (int m = 0; m < 3; ++m) {
    const std::uint16_t pixels = scene.Records<CMtl>(scene.materialEntry)[m].pixelEntry;
    EXPECT_NE(walk.find("entry " + std::to_string(pixels) + " 1 1 0x29 0 0\ndata 1\n"), std::string::npos) << walk;
  }

  CDskTbl loaded;
  ASSERT_EQ(loaded.Load(path.c_str(), nullptr), 1);
  TableComparison how = RoundTripChanges(scene);
  const auto materials = scene.Records<CMtl>(scene.materialEntry);
  how.pixelTolerance[+materials[0].pixelEntry] = 24;  // JPEG quality 90 on a smooth picture
  how.pixelTolerance[+materials[2].pixelEntry] = 24;
  // The 8-bit texture comes back as 32-bit colour with its key as alpha.
  how.skipEntries.insert(+materials[1].pixelEntry);
  how.skipData.insert(+scene.materialEntry);
  EXPECT_TRUE(SameTable(scene, loaded, how));
  const auto back = loaded.Records<CMtl>(loaded.materialEntry);
  ASSERT_EQ(back.size(), materials.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    CMtl expected = materials[i];
    if (i == 1) expected.bitsPerPixel = 32;
    EXPECT_EQ(std::memcmp(&expected, &back[i], sizeof(CMtl)), 0) << "material " << i;
  }
  const CDskEntry* keyed = loaded.Entry(back[1].pixelEntry);
  ASSERT_EQ(+keyed->bytes, 8u * 8u * 4u);
  const auto* px = static_cast<const std::uint8_t*>(keyed->data);
  EXPECT_EQ(px[3], 0);        // index 0: the key
  EXPECT_EQ(px[4 + 3], 255);  // any other index is drawn
  // Without a palette of its own the texture was drawn through the scene's (grey ramp).
  EXPECT_NEAR(px[4], 101, 24);

  // A loaded table saved, loaded and saved again gives the same record stream.
  const std::string second = folder + "/second.3D", third = folder + "/third.3D";
  ASSERT_EQ(loaded.Save(second.c_str(), nullptr), 1);
  CDskTbl again;
  ASSERT_EQ(again.Load(second.c_str(), nullptr), 1);
  ASSERT_EQ(again.Save(third.c_str(), nullptr), 1);
  const std::string secondRecords = RecordMember(second);
  EXPECT_FALSE(secondRecords.empty());
  EXPECT_TRUE(SameBytes(secondRecords, RecordMember(third)));
}

TEST(Binary3dFile, FailedSaveLeavesTheOldFile) {
  TempFolder temp("binary3d_fault_");
  const std::string path = temp.Path() + "/scene.3d";
  CDskTbl old;
  BuildSavedScene(old);
  ASSERT_EQ(old.Save(path.c_str(), nullptr), 1);
  const std::string oldBytes = ReadBytes(path);
  CDskTbl scene;
  BuildSavedScene(scene);
  scene.view.currentNode = 2;
  ExpectSaveSurvivesWriteFaults({path, [&] { WriteBytes(path, oldBytes); },
                                 [&] { return scene.Save(path.c_str(), nullptr) == 1; },
                                 [&](const std::string& bytes) { return bytes != oldBytes && !bytes.empty(); }});
}

}  // namespace
