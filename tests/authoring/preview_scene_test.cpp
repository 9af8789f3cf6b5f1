// The preview scene as the plug-in posts it, built into a table by the real importer,
// taken over by AttachScene, and driven by drags; projects recorded and loaded back.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "authoring_fixture.h"

namespace {

class PreviewSceneTest : public AuthoringTest {
 protected:
  void SetUp() override { stream = &LinkStream(); }

  // Loads the series `source` names as the program's "MAIN.FILE.LOAD" does, and lets
  // the preview reach AttachScene.
  void Load(const std::string& source) {
    const std::size_t before = tables.size();
    Post(":MAIN.FILE.LOAD", Bytes8().str(source).text);
    ASSERT_TRUE(RunUntil([&] { return tables.size() > before; })) << trace();
    Deliver();
  }
  std::vector<std::string> Hides() const {
    std::vector<std::string> out;
    for (const Received& r : program->received) {
      if (r.path.ends_with(".HIDE") && r.path.starts_with("DATA.NODE.Image")) {
        out.push_back(r.path.substr(16, 2) + "=" + std::to_string(r.payload.at(0)));
      }
    }
    return out;
  }
  void Drag(float turn) {
    Post(":MAIN.CONTROL.DMOV", Bytes8().f32(0).f32(0).f32(0).f32(turn).f32(0).f32(0).text);
    Deliver();
  }

  CVXQmain* stream = nullptr;
};

TEST_F(PreviewSceneTest, ThreePhotosBecomeQuadsOnNodesThreeToFiveMappedToThePhotos) {
  for (int i = 0; i < 3; ++i) MakePhoto(At("cup" + std::to_string(i + 1) + ".jpg"), 640, 480, i);
  Load(At("cup1#3.jpg"));
  CDskTbl& table = *LastTable();
  const auto nodes = table.Records<node>(table.nodeEntry);
  ASSERT_EQ(nodes.size(), 6u);
  const char* const names[] = {"ALL", "Camera", "Vorlex", "Image 01", "Image 02", "Image 03"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(nodes[i].name, names[i]);
  const auto objects = table.Records<object>(table.objectEntry);
  const auto materials = table.Records<CMtl>(table.materialEntry);
  ASSERT_EQ(materials.size(), 4u);  // three photos and the background
  for (int k = 0; k < 3; ++k) {
    const node& picture = nodes[3 + k];
    ASSERT_LT(picture.link, objects.size());
    const auto vertices = table.Records<vector3>(objects[picture.link].vertexEntry);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(+vertices[0].x, -64.0f);
    EXPECT_EQ(+vertices[0].z, -48.0f);
    EXPECT_EQ(+vertices[3].x, 64.0f);
    EXPECT_EQ(+vertices[3].z, 48.0f);
    for (const face& f : table.Records<face>(objects[picture.link].faceEntry)) EXPECT_EQ(+f.material, k);
    EXPECT_TRUE(materials[k].flags & mtlflag::textured) << k;
    EXPECT_EQ(+materials[k].width, 640);
    EXPECT_EQ(+materials[k].height, 480);
  }
  // The records are rebuilt from the table, their paths from the posted map names.
  ASSERT_EQ(stream->images.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(stream->images[k].nodeIndex, 3 + k);
    EXPECT_EQ(stream->images[k].path, At("cup" + std::to_string(k + 1) + ".jpg"));
    EXPECT_EQ(stream->images[k].label, "Image 0" + std::to_string(k + 1));
  }
  EXPECT_EQ(stream->currentFile, At("cup1#3.jpg"));
  EXPECT_EQ(stream->shownFrame, 0);
  // The series was registered with its pictures for the recent-file list.
  EXPECT_EQ(Seen("FILE.REGISTER").size(), 1u);

  stream->OnInfo();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, "Object Info");
  EXPECT_EQ(boxes.back().text,
            "   Images number        \t:  3  \n   Images resolution    \t:  640x480  \n"
            "   Output resolution    \t:  420x315  \n");
}

TEST_F(PreviewSceneTest, DragsOverThirtySixPhotosShowTheFrameOfTheTurn) {
  std::string out;
  ASSERT_EQ(RunCommand("convert -size 64x48 gradient:red-blue -duplicate 35 -scene 100 " + Quote(At("t%d.jpg")), &out), 0)
      << out;
  Load(At("t100#36.jpg"));
  ASSERT_EQ(stream->images.size(), 36u);
  program->received.clear();
  Drag(10);  // 10 x 36 / 90 = 4
  EXPECT_EQ(Hides(), (std::vector<std::string>{"01=1", "05=0"}));
  program->received.clear();
  Drag(-11);  // -1: -0.4 is cut towards frame 0
  EXPECT_EQ(Hides(), (std::vector<std::string>{"05=1", "01=0"}));
  program->received.clear();
  Drag(-2);  // -3: -1.2 wraps to the last frame
  EXPECT_EQ(Hides(), (std::vector<std::string>{"01=1", "36=0"}));
  EXPECT_EQ(stream->shownFrame, 35);
}

TEST_F(PreviewSceneTest, PanoramaFitsTheCameraToItsHeight) {
  for (int i = 0; i < 2; ++i) MakePhoto(At("p" + std::to_string(i + 1) + ".jpg"), 64, 48, i);
  Load(At("p1#2.jpg"));
  // A panorama merged into the scene: a quad 100 units tall, 100 units ahead.
  const std::size_t before = tables.size();
  Post(":DATA.CFG", Bytes8().str("MERGE").text);
  Post(":DATA.INFO.OBJECT", Bytes8().i16(1).text);
  Post(":DATA.INFO.NODE", Bytes8().i16(1).str("panorama").text);
  Post(":DATA.NODE.panorama.TYPE", Bytes8().str("OBJECT").text);
  Post(":DATA.NODE.panorama.FLINK", Bytes8().i32(2).u8(0).u8(0).u8(2).u8(1).u8(1).u8(2).u8(3).text);
  Post(":DATA.NODE.panorama.SVERT", Bytes8().i32(4).f32(1).i16(-50).i16(100).i16(-50).i16(50).i16(100).i16(-50)
                                        .i16(-50).i16(100).i16(50).i16(50).i16(100).i16(50).text);
  Post(":DATA.CFG", Bytes8().str("FINISH").text);
  ASSERT_TRUE(RunUntil([&] { return tables.size() > before; }));
  Deliver();
  program->received.clear();
  ASSERT_EQ(stream->FitPanorama(), 0);
  Deliver();
  const auto fov = Seen("DATA.NODE.Camera.FOV");
  ASSERT_EQ(fov.size(), 1u);
  float degrees;
  std::memcpy(&degrees, fov[0].data(), 4);
  EXPECT_NEAR(degrees, 2 * std::atan(0.5 * 4 / 3) * 57.29578, 1e-3);  // 67.38 on 640 x 480
  EXPECT_NEAR(g_vorlex.panoramaFieldOfView, 67.38f, 0.01f);
  EXPECT_EQ(Seen("DATA.NODE.panorama.HIDE"), (std::vector<std::string>{std::string(1, '\0')}));

  // Saved with the panorama: its picture comes from beside the panorama file, and its
  // node is copied into "main.xql" in records the importer reads back whole.
  g_vorlex.panoramaFile = At("pano.vxq");
  g_vorlex.panoramaMapName = "sky";
  MakePhoto(At("sky.jpg"), 32, 32, 5);
  g_settings.saveHtml = 0;
  std::filesystem::create_directories(At("out"));
  ASSERT_EQ(stream->SaveAll(At("out/desk.vxq").c_str(), 0), 0);
  Deliver();
  std::string out;
  ASSERT_EQ(RunCommand("unzip -Z1 " + Quote(At("out/desk.vxq")) + " | sort | tr '\\n' ' '", &out), 0) << out;
  EXPECT_TRUE(out == "desk.jpg main.xql sky.jpg " || out == "desk.gif desk.jpg main.xql sky.jpg ") << out;
  ASSERT_EQ(RunCommand("cd " + Quote(At("out")) + " && unzip -o -q desk.vxq main.xql", &out), 0) << out;
  const std::vector<Record> records = ReadRecords(ReadBytes(At("out/main.xql")));
  std::vector<std::string> tags;
  for (const Record& r : records) tags.push_back(r.tag);
  const auto node = std::find(tags.begin(), tags.end(), "NODE.panorama");
  ASSERT_NE(node, tags.end());
  const std::size_t at = static_cast<std::size_t>(node - tags.begin());
  ASSERT_EQ(records.size(), at + 5);
  EXPECT_EQ(records[at + 2].tag, "FLINK");  // (0, 2, 1), (1, 2, 3): no strip
  EXPECT_EQ(records[at + 2].data, Bytes8().i32(2).u8(1).u8(0).u8(2).u8(1).u8(1).u8(2).u8(3).text);
  EXPECT_EQ(records[at + 3].data, Bytes8().i32(4).f32(1).i16(-50).i16(100).i16(-50).i16(50).i16(100).i16(-50)
                                      .i16(-50).i16(100).i16(50).i16(50).i16(100).i16(50).text);
  EXPECT_EQ(records[at + 4].tag, "SUV");
  EXPECT_EQ(records[1].data, Bytes8().i16(2).str("desk").str("sky").text);  // INFO.MATERIAL
}

TEST_F(PreviewSceneTest, ProjectRecordsThePreviewAndLoadsBackToTheSameRecords) {
  for (int i = 0; i < 3; ++i) MakePhoto(At("v" + std::to_string(i + 1) + ".jpg"), 200, 100, i);
  // The series was registered turned by a quarter.
  ProfileWriteString("Recent File Data", At("v1#3.jpg"), "rotate=90,v1.jpg,v2.jpg,v3.jpg");
  Load(At("v1#3.jpg"));
  ASSERT_EQ(g_vorlex.rotation, 1);
  stream->currentFile = At("shelf.vxp");
  ASSERT_EQ(stream->OnProjSave(0), 0);
  Deliver();
  const std::vector<Record> project = ReadRecords(ReadBytes(At("shelf.vxp")));
  ASSERT_FALSE(project.empty());
  EXPECT_EQ(project[0].tag, "INFO.MATERIAL");

  // Loaded through FILE, the project's full photo paths are accepted and give the same
  // records, turned as they were.
  const std::vector<std::string> paths = {At("v1.jpg"), At("v2.jpg"), At("v3.jpg")};
  stream->close();
  const std::size_t before = tables.size();
  Post(":FILE.LOAD", Bytes8().str(At("shelf.vxp")).text);
  ASSERT_TRUE(RunUntil([&] { return tables.size() > before; }));
  Deliver();
  ASSERT_EQ(stream->images.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(stream->images[k].path, paths[k]);
    EXPECT_EQ(stream->images[k].width, 100);  // a quarter turn: 200 x 100 becomes 100 x 200
    EXPECT_EQ(stream->images[k].height, 200);
  }
  // A project is not a series: no batch chain starts from it.
  EXPECT_EQ(Seen("MAIN.FINISH").size(), 1u);

  // The same records in a scene file are outside input: its maps must stay in its folder.
  std::filesystem::copy_file(At("shelf.vxp"), At("shelf.xql"));
  const std::size_t scenes = tables.size();
  Post(":FILE.LOAD", Bytes8().str(At("shelf.xql")).text);
  ASSERT_TRUE(RunUntil([&] { return tables.size() > scenes; }));
  const auto materials = LastTable()->Records<CMtl>(LastTable()->materialEntry);
  ASSERT_EQ(materials.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(materials[k].flags & mtlflag::textured) << k;
  EXPECT_NE(trace().find("texture path refused " + paths[0]), std::string::npos);
}

// The exported frames are the same bytes whether they were made while the series was
// decoded, scaled from the preview's pixels, or made from the photos loaded again:
// colour and grey photos, unturned and turned.
TEST_F(PreviewSceneTest, FramesMadeWithTheSeriesEqualFramesFromTheFiles) {
  for (int i = 0; i < 3; ++i) MakePhoto(At("e" + std::to_string(i + 1) + ".jpg"), 333, 250, i);
  std::string out;
  ASSERT_EQ(RunCommand("convert -size 333x250 gradient:white-black " + Quote(At("e4.jpg")), &out), 0) << out;
  g_settings.saveFormat = 2;
  g_settings.alterFormat = 0;
  for (const int degrees : {0, 90}) {
    SCOPED_TRACE(degrees);
    Post(":MAIN.FILE.ROTATE", Bytes8().i32(degrees).text);
    Load(At("e1#4.jpg"));
    ASSERT_EQ(stream->images.size(), 4u);
    int width = 0, height = 0;
    ExportFrameSize(width, height);
    ASSERT_EQ(stream->decodedPictures.size(), 4u);
    EXPECT_EQ(stream->decodedPictures[0].frameWidth, width);
    const std::string a = At("a" + std::to_string(degrees)), b = At("b" + std::to_string(degrees));
    ASSERT_EQ(stream->ExportImages((a + "/strip.jpg").c_str(), 0, width, height, width + 19, height), BUS_E_READ);  // no folder
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    ASSERT_EQ(stream->ExportImages((a + "/strip.jpg").c_str(), 0, width, height, width + 19, height), 0);
    const std::vector<DecodedPicture> decoded = std::move(stream->decodedPictures);
    stream->decodedPictures.clear();
    ASSERT_EQ(stream->ExportImages((b + "/preview.jpg").c_str(), 0, width, height, width + 19, height), 0);
    CDskTbl* table = g_vorlex.attachedTable;
    g_vorlex.attachedTable = nullptr;
    ASSERT_EQ(stream->ExportImages((b + "/strip.jpg").c_str(), 0, width, height, width + 19, height), 0);
    g_vorlex.attachedTable = table;
    EXPECT_EQ(ReadBytes(a + "/strip.jpg"), ReadBytes(b + "/strip.jpg"));
    EXPECT_EQ(ReadBytes(b + "/preview.jpg"), ReadBytes(b + "/strip.jpg"));
    ASSERT_EQ(RunCommand("identify -format '%w %h' " + Quote(a + "/strip.jpg"), &out), 0);
    EXPECT_EQ(out, std::to_string(4 * (width + 19)) + " " + std::to_string(height));  // four cells of the page width
  }
}

// A photo larger than the renderer's largest texture is shown by a texture averaged
// down within it; the series keeps the photo's own size.
TEST_F(PreviewSceneTest, APhotoBeyondTheLargestTextureIsShownSmaller) {
  MakePhoto(At("w1.jpg"), 4100, 1000, 0);
  MakePhoto(At("w2.jpg"), 640, 480, 1);
  Load(At("w1#2.jpg"));
  const auto materials = LastTable()->Records<CMtl>(LastTable()->materialEntry);
  ASSERT_EQ(materials.size(), 3u);
  EXPECT_TRUE(materials[0].flags & mtlflag::textured);
  EXPECT_EQ(+materials[0].width, 1025);  // blocks of 4 x 4: 2050 is still too wide
  EXPECT_EQ(+materials[0].height, 250);
  EXPECT_EQ(+materials[0].bitsPerPixel, 24);
  EXPECT_EQ(+LastTable()->Entry(materials[0].pixelEntry)->bytes, 1025u * 250 * 3);
  EXPECT_EQ(+materials[1].width, 640);
  EXPECT_EQ(std::string(materials[1].mapName, 2), "w2");
  ASSERT_EQ(stream->images.size(), 2u);
  EXPECT_EQ(stream->images[0].width, 4100);
  EXPECT_EQ(stream->images[0].height, 1000);
  EXPECT_EQ(stream->images[0].path, At("w1.jpg"));
  EXPECT_EQ(g_vorlex.sourceWidth, 4100.0f);

  // The side the renderer keeps shrinks as the series grows: all its textures must fit
  // into the renderer's video memory at 6 bytes a texel.
  struct Case {
    int count, width, height, side;
  };
  for (const Case c : {Case{2, 4000, 3000, 2048}, Case{36, 4000, 3000, 512}, Case{36, 300, 200, 2048},
                       Case{10, 2048, 2048, 1024}, Case{11, 2048, 2048, 512}}) {
    ImageRecords records(static_cast<std::size_t>(c.count));
    for (ImageRecord& record : records) record.width = c.width, record.height = c.height;
    EXPECT_EQ(PreviewTextureSide(records), c.side) << c.count << " x " << c.width;
  }
}

// The strip's long side is the frames stacked: their count times the frame height
// (here 42 x 1536), whatever the width.
TEST_F(PreviewSceneTest, AStripLongerThanAPictureMayBeIsRefused) {
  std::string out;
  ASSERT_EQ(RunCommand("convert -size 64x2000 gradient:red-blue -duplicate 41 -scene 10 " + Quote(At("tall%d.jpg")), &out),
            0)
      << out;
  Load(At("tall10#42.jpg"));
  ASSERT_EQ(stream->images.size(), 42u);
  g_settings.outputHeight = 1024;
  std::filesystem::create_directories(At("out"));
  EXPECT_EQ(stream->SaveObject(At("out/tall.vxq").c_str(), 0), BUS_E_READ);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "  Can't save object\nCause : Too large output image ...");
  EXPECT_TRUE(std::filesystem::is_empty(At("out")));
  // One frame fewer fits (41 x 1536 = 62976).
  stream->images.pop_back();
  g_vorlex.rotation = 0;
  EXPECT_EQ(stream->SaveObject(At("out/tall.vxq").c_str(), 0), 0);
}

TEST_F(PreviewSceneTest, RotationsAreQuarterTurnsModuloFour) {
  const struct {
    const char* path;
    std::string payload;
    int rotation;
  } cases[] = {
      {":MAIN.FILE.ROTATE", Bytes8().i32(-90).text, 3},
      {":MAIN.FILE.ROTATE", Bytes8().i32(450).text, 1},
      {":DATA.MATERIAL.m.ROTATE", Bytes8().f32(180.0f).text, 2},
      {":DATA.MATERIAL.m.ROTATE", Bytes8().f32(89.9f).text, 0},
      {":DATA.MATERIAL.m.ROTATE", Bytes8().f32(-270.0f).text, 1},
      {":DATA.MATERIAL.m.ROTATE", Bytes8().f32(std::nanf("")).text, 0},
  };
  for (const auto& c : cases) {
    g_vorlex.rotation = 7;
    Post(c.path, c.payload);
    Deliver();
    EXPECT_EQ(g_vorlex.rotation, c.rotation) << c.path;
  }
}

TEST_F(PreviewSceneTest, AnOpenedObjectIsOnlyShown) {
  for (int i = 0; i < 2; ++i) MakePhoto(At("o" + std::to_string(i + 1) + ".jpg"), 64, 48, i);
  Load(At("o1#2.jpg"));
  stream->currentFile = At("obj.vxq");
  CDskTbl* table = LastTable();
  program->received.clear();
  EXPECT_EQ(stream->AttachScene(table), BUS_E_EMPTY);
  EXPECT_TRUE(stream->images.empty());
  Deliver();
  EXPECT_TRUE(Seen("MAIN.FINISH").empty());
}

}  // namespace
