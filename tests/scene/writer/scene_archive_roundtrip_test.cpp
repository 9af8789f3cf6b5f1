// A scene loaded from records, saved as a scene archive and loaded back through FILE and
// the importer comes back as it was; outside tools accept the archive, its record file
// and its pictures; a save that fails leaves the old archive as it was.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/file_bytes.h"
#include "common/write_fault.h"
#include "scene/writer/scene_writer.h"
#include "scene_roundtrip_fixture.h"

namespace {

// Lists "member width height" for every picture of the archive (ImageMagick's identify on
// each member), after checking the archive with Python's zipfile and walking the
// records of "main.xql": every record whole, the file used up exactly. Prints the
// record tags as "tag <name>" lines.
constexpr const char* kArchiveJudge = R"PY(
import struct, subprocess, sys, tempfile, zipfile, os
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
data = z.read('main.xql')
at = 0
while at < len(data):
    n = data[at]; tag = data[at + 1:at + 1 + n].decode('latin-1'); at += 1 + n
    (length,) = struct.unpack_from('<i', data, at); at += 4
    assert length >= 0 and at + length <= len(data), (tag, length)
    at += length
    print('tag', tag)
assert at == len(data)
with tempfile.TemporaryDirectory() as folder:
    for name in z.namelist():
        if name == 'main.xql':
            continue
        path = os.path.join(folder, name)
        open(path, 'wb').write(z.read(name))
        size = subprocess.check_output(['identify', '-format', '%w %h', path]).decode()
        print('picture', name, size)
)PY";

std::string Judge(const std::string& archive, const std::string& scratchFolder) {
  const std::string script = scratchFolder + "/judge.py";
  std::ofstream(script) << kArchiveJudge;
  const std::string out = scratchFolder + "/judge.txt";
  if (Shell("python3 '" + script + "' '" + archive + "' > '" + out + "'") != 0) return "judge failed";
  return ReadBytes(out);
}

template <typename T>
std::span<const T> Of(const CDskTbl& table, std::uint16_t entry) {
  return table.Records<T>(entry);
}

void ExpectSameScene(const CDskTbl& a, const CDskTbl& b) {
  const auto nodesA = Of<node>(a, a.nodeEntry), nodesB = Of<node>(b, b.nodeEntry);
  ASSERT_EQ(nodesA.size(), nodesB.size());
  for (std::size_t i = 0; i < nodesA.size(); ++i) {
    const node &x = nodesA[i], &y = nodesB[i];
    SCOPED_TRACE(std::string(FixedText(x.name)));
    EXPECT_EQ(FixedText(x.name), FixedText(y.name));
    EXPECT_EQ(+x.kind, +y.kind);
    EXPECT_EQ(+x.flags, +y.flags);
    EXPECT_EQ(+x.parent, +y.parent);
    EXPECT_EQ(+x.nextSibling, +y.nextSibling);
    EXPECT_EQ(+x.firstChild, +y.firstChild);
    EXPECT_EQ(+x.link, +y.link);
    EXPECT_EQ(std::make_tuple(+x.pivot.x, +x.pivot.y, +x.pivot.z), std::make_tuple(+y.pivot.x, +y.pivot.y, +y.pivot.z));
    const auto keysA = Of<matrix>(a, x.keyEntry), keysB = Of<matrix>(b, y.keyEntry);
    ASSERT_EQ(keysA.size(), keysB.size());
    for (std::size_t k = 0; k < keysA.size(); ++k) ExpectMatrixNear(keysB[k], keysA[k], 1e-4f);
    const auto hideA = x.hideEntry == kNoIndex ? std::span<const std::uint8_t>() : Of<std::uint8_t>(a, x.hideEntry);
    const auto hideB = y.hideEntry == kNoIndex ? std::span<const std::uint8_t>() : Of<std::uint8_t>(b, y.hideEntry);
    EXPECT_TRUE(std::equal(hideA.begin(), hideA.end(), hideB.begin(), hideB.end()));
    if (x.kind == nodekind::object) {
      const object& oa = Of<object>(a, a.objectEntry)[x.link];
      const object& ob = Of<object>(b, b.objectEntry)[y.link];
      EXPECT_EQ(oa.flags, ob.flags);
      const std::vector<FaceCorners> facesA = WorldFaces(a, oa);
      const float tolerance = LargestCoordinate(facesA) / 32767;
      EXPECT_TRUE(SameFaceSets(facesA, WorldFaces(b, ob), tolerance, 65535.0f / 32767));
    }
  }

  const auto lightsA = Of<light>(a, a.lightEntry), lightsB = Of<light>(b, b.lightEntry);
  ASSERT_EQ(lightsA.size(), lightsB.size());
  for (std::size_t i = 0; i < lightsA.size(); ++i) {
    const light &x = lightsA[i], &y = lightsB[i];
    EXPECT_EQ(FixedText(x.name), FixedText(y.name));
    EXPECT_EQ(+x.flags, +y.flags);
    EXPECT_EQ(+x.intensity, +y.intensity);
    EXPECT_EQ(+x.node, +y.node);
    EXPECT_EQ(+x.target, +y.target);
    EXPECT_EQ(+x.rangeStart, +y.rangeStart);
    EXPECT_EQ(+x.rangeEnd, +y.rangeEnd);
    EXPECT_EQ(+x.hotspot, +y.hotspot);
    EXPECT_EQ(+x.falloff, +y.falloff);
  }
  const auto camerasA = Of<camera>(a, a.cameraEntry), camerasB = Of<camera>(b, b.cameraEntry);
  ASSERT_EQ(camerasA.size(), camerasB.size());
  for (std::size_t i = 0; i < camerasA.size(); ++i) {
    const camera &x = camerasA[i], &y = camerasB[i];
    EXPECT_EQ(FixedText(x.name), FixedText(y.name));
    EXPECT_EQ(+x.flags, +y.flags);
    EXPECT_EQ(+x.fov, +y.fov);
    EXPECT_EQ(+x.node, +y.node);
    EXPECT_EQ(+x.target, +y.target);
    EXPECT_EQ(+x.nearClip, +y.nearClip);
    EXPECT_EQ(+x.farClip, +y.farClip);
  }
  const auto materialsA = Of<CMtl>(a, a.materialEntry), materialsB = Of<CMtl>(b, b.materialEntry);
  ASSERT_EQ(materialsA.size(), materialsB.size());
  for (std::size_t i = 0; i < materialsA.size(); ++i) {
    const CMtl &x = materialsA[i], &y = materialsB[i];
    SCOPED_TRACE(std::string(FixedText(x.name)));
    EXPECT_EQ(FixedText(x.name), FixedText(y.name));
    EXPECT_EQ(+x.flags, +y.flags);
    EXPECT_EQ(std::make_tuple(+x.ambient.r, +x.ambient.g, +x.ambient.b), std::make_tuple(+y.ambient.r, +y.ambient.g, +y.ambient.b));
    EXPECT_EQ(std::make_tuple(+x.diffuse.r, +x.diffuse.g, +x.diffuse.b), std::make_tuple(+y.diffuse.r, +y.diffuse.g, +y.diffuse.b));
    EXPECT_EQ(std::make_tuple(+x.specular.r, +x.specular.g, +x.specular.b), std::make_tuple(+y.specular.r, +y.specular.g, +y.specular.b));
    EXPECT_EQ(+x.self, +y.self);
    EXPECT_EQ(+x.power, +y.power);
    EXPECT_EQ(+x.transparency, +y.transparency);
    EXPECT_EQ(+x.frames, +y.frames);
  }
  const fog& fogA = Of<fog>(a, a.fogEntry)[0];
  const fog& fogB = Of<fog>(b, b.fogEntry)[0];
  EXPECT_EQ(std::make_tuple(+fogA.ambient.r, +fogA.ambient.g, +fogA.ambient.b), std::make_tuple(+fogB.ambient.r, +fogB.ambient.g, +fogB.ambient.b));
  const timeline& ta = Of<timeline>(a, a.timelineEntry)[0];
  const timeline& tb = Of<timeline>(b, b.timelineEntry)[0];
  EXPECT_EQ(std::make_tuple(+ta.frame, +ta.firstFrame, +ta.lastFrame, +ta.frameCount), std::make_tuple(+tb.frame, +tb.firstFrame, +tb.lastFrame, +tb.frameCount));
  EXPECT_EQ(+a.view.currentNode, +b.view.currentNode);
  EXPECT_EQ(+a.view.currentCamera, +b.view.currentCamera);
}

TEST_F(SceneRoundTrip, ASavedArchiveLoadsBackToTheSameScene) {
  const CDskTbl* loaded = Load(MakeTestArchive());
  ASSERT_NE(loaded, nullptr);
  CDskTbl& original = *keeper->tables.back();
  // What the test scene is made to hold.
  const auto materials = Of<CMtl>(original, original.materialEntry);
  ASSERT_EQ(materials.size(), 4u);
  EXPECT_EQ(+materials[0].bitsPerPixel, 8);
  EXPECT_EQ(+materials[1].bitsPerPixel, 32);
  EXPECT_EQ(+materials[2].transparency, 50);
  EXPECT_TRUE(materials[3].flags & mtlflag::textured);
  ASSERT_EQ(Of<light>(original, original.lightEntry).size(), 1u);
  EXPECT_EQ(Of<light>(original, original.lightEntry)[0].flags & lightflag::rangeAttenuation, lightflag::rangeAttenuation);
  EXPECT_NE(+Of<light>(original, original.lightEntry)[0].target, -1);

  const std::string saved = scratch("roundtrip.vxq");
  ASSERT_EQ(SaveSceneArchive(original, saved.c_str()), 1);
  if (const char* keep = std::getenv("VXQ_TEST_KEEP")) {
    std::filesystem::copy_file(saved, std::string(keep) + "/roundtrip.vxq", std::filesystem::copy_options::overwrite_existing);
  }

  EXPECT_EQ(Shell("unzip -tqq '" + saved + "' > /dev/null"), 0);
  const std::string judged = Judge(saved, scratch(""));
  for (const char* line : {"tag INFO.MATERIAL\n", "tag NODE.box.lid\n", "tag ...\n", "tag TMOV\n", "tag THIDE\n",
                           "tag TARGET\n", "tag RANGE\n", "tag WIRE\n"}) {
    EXPECT_NE(judged.find(line), std::string::npos) << line << judged;
  }
  // Textures at power-of-two sizes; the 32-bit texture's alpha as its GIF mask.
  EXPECT_NE(judged.find("picture keyed.jpg 64 64"), std::string::npos) << judged;
  EXPECT_NE(judged.find("picture alpha_map.jpg 256 64"), std::string::npos) << judged;
  EXPECT_NE(judged.find("picture alpha_map.gif 256 64"), std::string::npos) << judged;
  // The background picture keeps its size and lies beside the archive.
  EXPECT_EQ(judged.find("_gnd"), std::string::npos) << judged;
  ASSERT_TRUE(std::filesystem::exists(scratch("roundtrip_gnd.jpg")));
  EXPECT_EQ(Shell("test \"$(identify -format '%w %h' '" + scratch("roundtrip_gnd.jpg") + "')\" = '40 30'"), 0);

  const CDskTbl* back = Load(saved);
  ASSERT_NE(back, nullptr);
  ExpectSameScene(original, *back);
  const auto materialsBack = Of<CMtl>(*back, back->materialEntry);
  // The keyed 8-bit texture comes back as colour-keyed 24-bit pixels, the 32-bit one with its alpha.
  EXPECT_EQ(std::make_tuple(+materialsBack[0].width, +materialsBack[0].height, +materialsBack[0].bitsPerPixel),
            std::make_tuple(64, 64, 24));
  EXPECT_EQ(std::make_tuple(+materialsBack[1].width, +materialsBack[1].height, +materialsBack[1].bitsPerPixel),
            std::make_tuple(256, 64, 32));
  EXPECT_EQ(std::make_tuple(+materialsBack[3].width, +materialsBack[3].height), std::make_tuple(40, 30));
  // The mask's left half is transparent, its right half opaque.
  const auto* rgba = static_cast<const std::uint8_t*>(back->Entry(materialsBack[1].pixelEntry)->data);
  EXPECT_LT(rgba[4 * (10 * 256 + 10) + 3], 64);
  EXPECT_GT(rgba[4 * (10 * 256 + 200) + 3], 192);
  EXPECT_TRUE(boxes.empty());
}

// A save that cannot write every byte (a full disk, the file-size limit, a kill) leaves
// the old archive byte for byte, reports the failure and leaves no file beside it.
TEST_F(SceneRoundTrip, AFailedSaveLeavesTheOldArchive) {
  ASSERT_NE(Load(MakeTestArchive()), nullptr);
  CDskTbl& table = *keeper->tables.back();
  // Without the background picture the archive is the only file the save writes.
  table.Records<CMtl>(table.materialEntry).back().flags &= ~mtlflag::textured;
  const std::string folder = scratch("faults");
  std::filesystem::create_directories(folder);
  const std::string target = folder + "/scene.vxq";
  std::size_t completeSize = 0;
  {
    ASSERT_EQ(SaveSceneArchive(table, target.c_str()), 1);
    completeSize = ReadBytes(target).size();
  }
  ExpectSaveSurvivesWriteFaults({
      target,
      [&] { WriteBytes(target, "the old archive"); },
      [&] { return SaveSceneArchive(table, target.c_str()) == 1; },
      [&](const std::string& bytes) {
        // A whole archive: its size, and the end record at its end.
        return bytes.size() == completeSize && bytes.compare(bytes.size() - 22, 4, "PK\5\6") == 0;
      },
  });
}

}  // namespace
