// One small complete scene posted as a record file replays it, checked field by field,
// then merged with a second load.
#include <cmath>

#include "importer_fixture.h"
#include "vxq/fixed_text.h"

namespace {

// Slack for values that have been through interpolation, matrix products or a square root; values
// merely stored or scaled once are compared with EXPECT_FLOAT_EQ instead.
constexpr float kNear = 1e-5f;

// Uniform scale s on the diagonal plus a translation. The box uses scale 2 at (1, 2, 3): its key
// matrices must keep the 2 while the movement track replaces the position.
matrix ScaledAt(float s, float x, float y, float z) {
  matrix m;
  m.Identity(s);
  m.SetTranslation({x, y, z});
  return m;
}

// postScene() only posts records. A test then calls deliver() to look at the table while the load
// is still open, or finish() to close the load and get the completed table. The expected indices
// in the tests come from the order of the name lists and of the node records, so reordering either
// changes them.
class SceneImportTest : public ImporterFixture {
 protected:
  // Materials wood and metal, a light, two cameras (the current one is taken second), an
  // animated box and a strip; the records of a record file in the writer's order.
  void postScene() {
    start();
    post("INFO.MATERIAL", Payload().names({"wood", "metal"}));
    post("INFO.LIGHT", Payload().names({"lamp"}));
    // Objects are announced by count only. Each takes its name from the node that claims it with
    // TYPE OBJECT, in order: box gets record 0, strip record 1.
    post("INFO.OBJECT", Payload().i16(2));
    // Position in this list is the node index used in the checks: <World> 0, side 1, cam 2, lamp
    // 3, box 4, strip 5, cam.target 6.
    post("INFO.NODE", Payload().names({"<World>", "side", "cam", "lamp", "box", "strip", "cam.target"}));
    post("INFO.CAMERA", Payload().names({"c1", "c2"}));
    post("INFO.TRACK", Payload().i16(10));
    // No node has a TYPE yet, so the name cannot give a camera record here; that cam is camera 1
    // is settled only by the node records below.
    post("CURRENT.CAMERA", Str("cam"));
    post("CURRENT.FRAME", Payload().i16(3));
    post("ENVIRONMENT.AMBIENT", Payload().i32(0x102030));
    // The diffuse colour and the map of the environment end up in the background material, which
    // follows wood and metal, while the ambient colour goes to the fog record.
    post("ENVIRONMENT.DIFFUSE", Payload().i32(0x405060));
    post("ENVIRONMENT.MAP", Str("sky/back.png"));
    // Folder and extension are split off: the name field gets "wood" and the extension field
    // ".jpg". This path uses a backslash and the environment map a slash, so both separators are
    // covered.
    post("MATERIAL.wood.MAPNAME", Str("tex\\wood.jpg"));
    // 270 degrees are three quarter turns, stored as 3 << 10 in the material flags.
    post("MATERIAL.wood.ROTATE", Payload().f32(270.0f));
    post("MATERIAL.wood.TRANSP", Payload().u8(128));
    post("MATERIAL.wood.REFLECT", Payload().u8(1));
    post("MATERIAL.metal.MAPNAME", Str("Metal_Surface.tga"));
    // The value is 0, yet the alpha flag is expected: the record's presence sets it, not its byte.
    post("MATERIAL.metal.ALPHA", Payload().u8(0));
    post("MATERIAL.metal.SPECULAR", Payload().i32(0x0A0B0C));
    post("MATERIAL.metal.SELF", Payload().u8(9));
    post("MATERIAL.metal.POWER", Payload().u8(40));
    post("MATERIAL.metal.FRAMES", Payload().i32(8));

    // The three names are parent, next sibling and first child. No node of this scene has an empty
    // name, so an empty one means no link here.
    enterNode("<World>", "DUMMY", {"", "", "side"});
    enterNode("side", "CAMERA", {"<World>", "cam", ""});
    enterNode("cam", "CAMERA", {"<World>", "lamp", ""});
    // Names a node whose own records come last, so the link must work for a node that has not been
    // entered yet.
    post("TARGET", Str("cam.target"));
    post("FOV", Payload().f32(60.0f));
    post("LMAT", Payload().raw(ScaledAt(1, 0, -10, 0)));
    leave("cam");
    enterNode("lamp", "LIGHT", {"<World>", "box", ""});
    post("RANGE", Payload().f32(1.0f).f32(100.0f));
    post("MULT", Payload().f32(2.5f));
    post("FOV", Payload().f32(10.0f));  // not a camera: ignored
    leave("lamp");
    enterNode("box", "OBJECT", {"<World>", "strip", ""});
    post("LMAT", Payload().raw(ScaledAt(2, 1, 2, 3)));
    // A key count, then a frame number and a position for each key: x is 0 at frame 2 and 4 at
    // frame 6.
    post("TMOV", Payload().i16(2).i16(2).vec3(0, 0, 0).i16(6).vec3(4, 0, 0));
    // Two keys, each a frame and a hide byte: hidden from frame 1, shown again from frame 3, which
    // gives 0, 1, 1, 0 and zeros to the end.
    post("THIDE", Payload().i16(2).i16(1).u8(1).i16(3).u8(0));
    // Opens a context below the box, so ROT is read as the box's LOCK.ROT; the "." record steps
    // back up, without which PIVOT would not reach the box. The value 5 has bits 0 and 2 set,
    // hence the two rotation locks checked later.
    post("LOCK");
    post("ROT", Payload().u8(5));
    post(".");
    post("PIVOT", Payload().vec3(0.5f, 0, 0));
    // A count, then material, flags and three corner indices for each face. The face with material
    // 1 is posted before the one with material 0, so that sorting by material has something to
    // move.
    post("FACE", Payload().i32(2).u8(1).u8(3).i16(0).i16(1).i16(2).u8(0).u8(5).i16(0).i16(2).i16(3));
    // The vertices span 0 to 2 on each axis: the centre is (1, 1, 1) and the radius half the
    // diagonal, sqrt(4 + 4 + 4) / 2 = 1.732.
    post("VERT", Payload().i32(4).vec3(0, 0, 0).vec3(2, 0, 0).vec3(0, 2, 0).vec3(0, 0, 2));
    post("UV", Payload().i32(4).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1).f32(0.5f).f32(0.5f));
    // One smoothing group number per face, where group n becomes bit 32 - n: 1 gives 1 << 31 and
    // 32 gives 1.
    post("NORMAL", Payload().i32(2).u8(1).u8(32));
    leave("box");
    enterNode("strip", "OBJECT", {"<World>", "cam.target", ""});
    // Five indices after the count and the material byte 1. A strip of n indices makes n - 2
    // faces, here three.
    post("STRIP", Payload().i32(5).u8(1).u8(0).u8(1).u8(2).u8(3).u8(4));
    // Vertices as 16-bit integers behind a common scale of 0.5: the last one, (4, 4, -2), becomes
    // (2, 2, -1).
    post("SVERT", Payload().i32(5).f32(0.5f).i16(0).i16(0).i16(0).i16(2).i16(0).i16(0).i16(0).i16(2).i16(0)
                      .i16(2).i16(2).i16(0).i16(4).i16(4).i16(-2));
    post("WIRE", Payload().u8(1));
    post("SMOOTH", Payload().u8(1));
    leave("strip");
    enterNode("cam.target", "TARGET", {"<World>", "", ""});
    leave("cam.target");

    post(":PORT.VIEW1.RECT", Payload().i32(100).i32(50).i32(300).i32(200));
    // Longer than the view's name field, which keeps the first 11 characters, "a_long_came". No
    // camera has that name, so the camera index stays -1.
    post(":PORT.VIEW1.CAMERA", Str("a_long_camera_name"));
    post(":PORT.VIEW1.MIRROR", Payload().i32(1));
    // The empty string ends the list, so "after" is not taken and two hidden nodes remain.
    post(":PORT.VIEW1.HIDE", Payload().str("box").str("strip").str("").str("after"));
  }

  // Enters a node's context with its TYPE and PARENT; the node's other records follow.
  void enterNode(const std::string& name, const char* type, std::initializer_list<const char*> parent) {
    // The leading colon makes the path absolute, so it works from whatever context the previous
    // record left; records without a colon then apply to this node.
    post((":DATA.NODE." + name).c_str());
    post("TYPE", Str(type));
    Payload links;
    for (const char* p : parent) links.str(p);
    post("PARENT", links);
  }
  // Returns to DATA from any depth. The argument is unused and only tells the reader which node
  // ends.
  void leave(const std::string&) { post(":DATA"); }
};

TEST_F(SceneImportTest, RecordsBeforeFinishFillMaterialsAndMeshes) {
  postScene();
  // The records are handled but the load stays open, so faces still have their posted order; the
  // next test checks what finishing adds.
  deliver();
  ASSERT_TRUE(importer->Building());
  CDskTbl* table = importer->Table();
  ASSERT_NE(table, nullptr);

  const auto materials = records<CMtl>(table, table->materialEntry);
  // The two named materials plus the background, which comes last.
  ASSERT_EQ(materials.size(), 3u);
  const CMtl& wood = materials[0];
  EXPECT_EQ(FixedText(wood.name), "wood");
  EXPECT_EQ(+wood.flags, 2u | mtlflag::textured | mtlflag::reflective | 3u << 10);
  EXPECT_EQ(+wood.transparency, 50);
  EXPECT_EQ(std::string(wood.mapName, 4), "wood");
  EXPECT_EQ(+wood.mapName[4], 0);
  EXPECT_EQ(std::string(wood.mapExt, 4), std::string(".jpg", 4));
  const CMtl& metal = materials[1];
  EXPECT_EQ(+metal.flags, 2u | mtlflag::alpha | mtlflag::textured);
  EXPECT_EQ(std::string(metal.mapName, 8), "Metal_Su");  // 8 characters, not terminated
  EXPECT_EQ(std::string(metal.mapExt, 4), ".tga");
  EXPECT_EQ(+metal.specular.r, 0x0A);
  EXPECT_EQ(+metal.specular.b, 0x0C);
  // No DIFFUSE record was posted for metal, so it keeps the default white; the frame period of 50
  // below is a default too.
  EXPECT_EQ(+metal.diffuse.g, 255);
  EXPECT_EQ(+metal.self, 9);
  EXPECT_EQ(+metal.power, 40);
  EXPECT_EQ(+metal.frames, 8);
  EXPECT_EQ(+metal.framePeriod, 50);
  EXPECT_EQ(+metal.pixelEntry, kNoIndex);
  const CMtl& background = materials[2];
  EXPECT_EQ(+background.flags, 2u | mtlflag::textured | mtlflag::background);
  EXPECT_EQ(+background.diffuse.r, 0x40);
  EXPECT_EQ(+background.diffuse.b, 0x60);
  // Five characters with an explicit length, so that the terminator after "back" is compared as
  // well.
  EXPECT_EQ(std::string(background.mapName, 5), std::string("back\0", 5));

  const auto objects = records<object>(table, table->objectEntry);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(FixedText(objects[0].name), "box");
  const auto boxFaces = records<face>(table, objects[0].faceEntry);
  ASSERT_EQ(boxFaces.size(), 2u);
  EXPECT_EQ(+boxFaces[0].material, 1);
  EXPECT_EQ(+boxFaces[0].faceFlags, 3);
  EXPECT_EQ(+boxFaces[0].smoothing, 1u << 31);
  EXPECT_EQ(+boxFaces[1].smoothing, 1u);
  EXPECT_EQ(+boxFaces[1].normal[2], kNoIndex);
  // Corners (0, 2, 3) take the pairs of vertices 0, 2 and 3, times 65535.
  EXPECT_FLOAT_EQ(+boxFaces[1].uv[3], 65535.0f);
  // Each corner holds u then v, so element 3 is the v of vertex 2, whose pair is (0, 1), and
  // element 4 the u of vertex 3, whose pair is (0.5, 0.5).
  EXPECT_FLOAT_EQ(+boxFaces[1].uv[4], 0.5f * 65535.0f);

  EXPECT_EQ(FixedText(objects[1].name), "strip");
  EXPECT_EQ(objects[1].flags & objectflag::fillModeMask, 2 << 1);
  const auto strip = records<face>(table, objects[1].faceEntry);
  ASSERT_EQ(strip.size(), 3u);
  // Face j takes indices j to j + 2, and odd faces swap the first two so that all keep the same
  // winding: face 1 is 2, 1, 3 instead of 1, 2, 3.
  const std::uint16_t expected[3][3] = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(std::vector<std::uint16_t>(strip[j].vertex, strip[j].vertex + 3),
              std::vector<std::uint16_t>(expected[j], expected[j] + 3)) << "face " << j;
    EXPECT_EQ(+strip[j].faceFlags, 7);
    EXPECT_EQ(+strip[j].material, 1);
    EXPECT_EQ(+strip[j].smoothing, 1u);
  }
  const auto stripVertices = records<vector3>(table, objects[1].vertexEntry);
  ASSERT_EQ(stripVertices.size(), 5u);
  EXPECT_FLOAT_EQ(+stripVertices[4].x, 2.0f);
  EXPECT_FLOAT_EQ(+stripVertices[4].z, -1.0f);
}

TEST_F(SceneImportTest, FinishBuildsLinksMatricesAndViewAndAnnouncesTheTable) {
  postScene();
  CDskTbl* table = finish();
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(importer->Building());
  ASSERT_FALSE(announcements.received.empty());
  EXPECT_EQ(announcements.paths().back(), "FILE.CLOSE");

  const auto nodes = records<node>(table, table->nodeEntry);
  ASSERT_EQ(nodes.size(), 7u);
  EXPECT_EQ(records<nodestate>(table, table->nodeStateEntry).size(), 7u);
  EXPECT_EQ(table->Entry(table->nodeStateEntry)->flags & kEntryNotStoredData, kEntryNotStoredData);
  EXPECT_EQ(+nodes[0].kind, nodekind::root);
  EXPECT_EQ(+nodes[0].firstChild, 1);
  EXPECT_EQ(+table->view.currentNode, 0);
  const std::uint16_t chain[] = {1, 2, 3, 4, 5, 6};
  for (std::uint16_t i : chain) {
    EXPECT_EQ(+nodes[i].parent, 0);
    // Siblings follow the order of the PARENT records; the last node named no next sibling and so
    // gets kNoIndex.
    EXPECT_EQ(+nodes[i].nextSibling, i == 6 ? kNoIndex : i + 1) << i;
  }
  EXPECT_EQ(FixedText(nodes[6].name), "cam.target");
  EXPECT_EQ(+nodes[6].kind, nodekind::target);

  // Cameras: "side" took the first record, "cam" the second, which is current.
  const auto cameras = records<camera>(table, table->cameraEntry);
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_EQ(FixedText(cameras[1].name), "cam");
  EXPECT_EQ(+cameras[1].node, 2);
  EXPECT_EQ(+cameras[1].target, 6);
  EXPECT_FLOAT_EQ(+cameras[1].fov, 60.0f);
  EXPECT_FLOAT_EQ(+cameras[1].nearClip, 1.0f);
  EXPECT_FLOAT_EQ(+cameras[1].fogFar, 10000.0f);
  EXPECT_EQ(+cameras[0].node, 1);
  // The default, as side has no FOV record. It also shows that the lamp's FOV of 10 did not land
  // on a camera.
  EXPECT_FLOAT_EQ(+cameras[0].fov, 45.0f);
  // A node's link is an index into the record list of its own kind: cam is node 2 but camera 1,
  // and lamp is node 3 but light 0.
  EXPECT_EQ(+nodes[2].link, 1);
  EXPECT_EQ(+table->view.currentCamera, 1);
  const auto viewdefs = records<viewdef>(table, table->viewDefEntry);
  ASSERT_EQ(viewdefs.size(), 1u);
  EXPECT_EQ(+viewdefs[0].cullMode, -1);
  EXPECT_EQ(+viewdefs[0].camera, 1);

  const auto lights = records<light>(table, table->lightEntry);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(FixedText(lights[0].name), "lamp");
  EXPECT_EQ(+lights[0].node, 3);
  EXPECT_EQ(+lights[0].target, -1);
  EXPECT_FLOAT_EQ(+lights[0].intensity, 2.5f);
  EXPECT_FLOAT_EQ(+lights[0].rangeEnd, 100.0f);
  // A range from a scene applies as a live RANGE edit's does.
  EXPECT_EQ(lights[0].flags & lightflag::rangeAttenuation, lightflag::rangeAttenuation);
  EXPECT_EQ(+nodes[3].link, 0);

  const auto timelines = records<timeline>(table, table->timelineEntry);
  ASSERT_EQ(timelines.size(), 1u);
  EXPECT_FLOAT_EQ(+timelines[0].frame, 3.0f);
  EXPECT_EQ(+timelines[0].frameCount, 10);
  EXPECT_EQ(+timelines[0].lastFrame, 9);
  const auto fogs = records<fog>(table, table->fogEntry);
  ASSERT_EQ(fogs.size(), 1u);
  EXPECT_EQ(+fogs[0].ambient.r, 0x10);
  EXPECT_EQ(+fogs[0].ambient.b, 0x30);

  // The box: locks, pivot, bounding sphere, one key matrix per frame and hide bytes.
  const node& box = nodes[4];
  EXPECT_EQ(+box.kind, nodekind::object);
  EXPECT_EQ(+box.link, 0);
  EXPECT_EQ(+box.flags, nodeflag::lockRotationX | nodeflag::lockRotationX << 2);
  EXPECT_FLOAT_EQ(+box.pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(+box.centre.y, 1.0f);
  EXPECT_NEAR(+box.radius, std::sqrt(12.0f) / 2, kNear);
  const auto keys = records<matrix>(table, box.keyEntry);
  ASSERT_EQ(keys.size(), 10u);
  // The first key holds before frame 2 and the last one after frame 6. In between x grows by 4 /
  // (6 - 2) = 1 per frame, so frame 3 gives 1 and frame 5 gives 3.
  const float xs[10] = {0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
  for (int k = 0; k < 10; ++k) {
    // Translation from the track; rotation and scale 2 from the initial matrix.
    EXPECT_NEAR(+Translation(keys[k]).x, xs[k], kNear) << "frame " << k;
    EXPECT_NEAR(+Translation(keys[k]).z, 0.0f, kNear);
    EXPECT_NEAR(keys[k].m[1][1], 2.0f, kNear);
    EXPECT_NEAR(keys[k].m[0][1], 0.0f, kNear);
  }
  const auto hide = records<std::uint8_t>(table, box.hideEntry);
  EXPECT_EQ(std::vector<std::uint8_t>(hide.begin(), hide.end()),
            (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  // Nodes without tracks get their initial matrix as the one key matrix.
  const auto camKeys = records<matrix>(table, nodes[2].keyEntry);
  ASSERT_EQ(camKeys.size(), 1u);
  EXPECT_FLOAT_EQ(+Translation(camKeys[0]).y, -10.0f);

  // Faces sorted by material, each face keeping its own values.
  const auto objects = records<object>(table, table->objectEntry);
  const auto boxFaces = records<face>(table, objects[0].faceEntry);
  ASSERT_EQ(boxFaces.size(), 2u);
  EXPECT_EQ(+boxFaces[0].material, 0);
  // The face posted second, with corners 0, 2, 3, is now first: vertex and smoothing must have
  // moved along with its material.
  EXPECT_EQ(+boxFaces[0].vertex[1], 2);
  EXPECT_EQ(+boxFaces[0].smoothing, 1u);
  EXPECT_EQ(+boxFaces[1].material, 1);

  EXPECT_TRUE(table->Exists(table->directoryEntry));
  EXPECT_TRUE(table->Exists(table->viewEntry));
  EXPECT_NE(+table->terrainEntry, kNoIndex);

  ASSERT_EQ(g_viewItems.size(), 1u);
  const CViewItem& view = g_viewItems[0];
  EXPECT_EQ(FixedText(view.name), "VIEW1");
  EXPECT_EQ(std::vector<int>({view.left, view.top, view.right, view.bottom}), std::vector<int>({0, 0, 300, 200}));
  EXPECT_EQ(FixedText(view.camera), "a_long_came");
  EXPECT_EQ(+view.cameraIndex, -1);
  EXPECT_EQ(+view.mirror, 1);
  ASSERT_EQ(view.hides.size(), 2u);
  EXPECT_EQ(FixedText(view.hides[1].node), "strip");
  EXPECT_EQ(+view.hides[1].nodeIndex, -1);
}

TEST_F(SceneImportTest, MergeAddsInFrontOfTheBackgroundAndLinksNewTopLevelNodes) {
  postScene();
  CDskTbl* base = finish();
  ASSERT_NE(base, nullptr);

  start("MERGE");
  post("INFO.MATERIAL", Payload().names({"glass"}));
  post("INFO.OBJECT", Payload().i16(1));
  // Has no PARENT record, so it becomes a further top-level node, linked as the next sibling of
  // <World>.
  post("INFO.NODE", Payload().names({"extra"}));
  post("MATERIAL.glass.DIFFUSE", Payload().i32(0x010203));
  post("MATERIAL.wood.DIFFUSE", Payload().i32(0x010203));  // a base material: not found
  post("NODE.box.HIDE", Payload().u8(1));                   // a base node: not found
  post("NODE.extra.TYPE", Str("OBJECT"));
  post("NODE.extra.FLINK", Payload().i32(1).u8(0).u8(0).u8(1).u8(2));
  post("NODE.extra.VERT", Payload().i32(3).vec3(0, 0, 0).vec3(1, 0, 0).vec3(0, 1, 0));
  CDskTbl* merged = finish();
  ASSERT_NE(merged, nullptr);
  ASSERT_NE(merged, base);
  EXPECT_EQ(+base->count, 0);  // the table merged into is emptied for its owner

  const auto materials = records<CMtl>(merged, merged->materialEntry);
  // Two base materials, one new one and a single background: glass takes index 2 and the
  // background moves to 3.
  ASSERT_EQ(materials.size(), 4u);
  EXPECT_EQ(FixedText(materials[1].name), "metal");
  EXPECT_EQ(FixedText(materials[2].name), "glass");
  EXPECT_EQ(+materials[2].diffuse.b, 3);
  EXPECT_EQ(+materials[0].diffuse.b, 255);
  // The background starts afresh in a merge: the base scene's picture and its 0x40 red are gone,
  // as this load posts no ENVIRONMENT records.
  EXPECT_EQ(+materials[3].flags, 2u | mtlflag::background);
  EXPECT_EQ(+materials[3].diffuse.r, 150);

  const auto nodes = records<node>(merged, merged->nodeEntry);
  ASSERT_EQ(nodes.size(), 8u);
  EXPECT_EQ(+nodes[0].nextSibling, 7);
  EXPECT_EQ(nodes[4].flags & nodeflag::hidden, 0u);
  // The base's two objects keep indices 0 and 1, so the new node's object is number 2.
  EXPECT_EQ(+nodes[7].link, 2);
  const auto objects = records<object>(merged, merged->objectEntry);
  ASSERT_EQ(objects.size(), 3u);
  const auto faces = records<face>(merged, objects[2].faceEntry);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(+faces[0].material, 2);  // the record's 0 counts from the first new material
  EXPECT_EQ(records<matrix>(merged, nodes[4].keyEntry).size(), 10u);
  EXPECT_NE(trace().find("CImpVXQ:: can't find mtl name wood\n"), std::string::npos);
  EXPECT_NE(trace().find("CImpVXQ:: can't find node name box\n"), std::string::npos);
}

TEST_F(SceneImportTest, NodeRecordsFindTheirNodeInTheLatestNodeList) {
  start();
  post("INFO.NODE", Payload().names({"", "a"}));
  post("NODE.a.PIVOT", Payload().vec3(1, 0, 0));
  // A second list replaces the first: three nodes result, not five, and records for "a" from here
  // on go to the "a" of this list.
  post("INFO.NODE", Payload().names({"b", "a", ""}));
  post("NODE.a.PIVOT", Payload().vec3(2, 0, 0));
  post("NODE.a.PARENT", Payload().str("").str("none").str("none"));
  CDskTbl* table = finish();
  ASSERT_NE(table, nullptr);
  const auto nodes = records<node>(table, table->nodeEntry);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(+nodes[0].pivot.x, 0.0f);
  EXPECT_EQ(+nodes[1].pivot.x, 2.0f);
  EXPECT_EQ(+nodes[1].parent, 2);  // an empty name names the node so named
}

TEST_F(SceneImportTest, MergeStartsUntilARealStartHasBuiltATable) {
  // Runs a complete load with a single node and returns the node count of the result, so a count
  // of 1 means a new table and 2 means one that was added to a base.
  const auto load = [this](const char* command, const char* nodeName) {
    start(command);
    post("INFO.NODE", Payload().names({nodeName}));
    CDskTbl* table = finish();
    return table ? records<node>(table, table->nodeEntry).size() : 0u;
  };
  // Without a table a MERGE is a START, and so is every MERGE after it.
  EXPECT_EQ(load("MERGE", "a"), 1u);
  EXPECT_EQ(load("MERGE", "b"), 1u);
  EXPECT_EQ(load("START", "c"), 1u);
  EXPECT_EQ(load("MERGE", "d"), 2u);
  // Merges add to the table of the last START, not to each other.
  EXPECT_EQ(load("MERGE", "e"), 2u);
}

TEST_F(SceneImportTest, ReleasedTablesAreNeverReadByALaterMerge) {
  const auto load = [this](const char* command, const char* nodeName) {
    start(command);
    post("INFO.NODE", Payload().names({nodeName}));
    return finish();
  };
  // Hands a table the test owns to the release call, as its owner does.
  const auto release = [this](CDskTbl* table) {
    // Giving up ownership before the call keeps the table from being freed a second time by the
    // fixture; the emptied slot no longer matches any later table.
    for (auto& owned : tables) {
      if (owned.get() == table) CImpVXQ::ReleaseTable(owned.release());
    }
  };
  CDskTbl* first = load("START", "a");
  CDskTbl* merged = load("MERGE", "b");
  ASSERT_NE(merged, nullptr);
  // The table merged into goes when the merge result replaces it: merging goes on.
  release(first);
  EXPECT_EQ(importer->Table(), merged);
  CDskTbl* again = load("MERGE", "c");
  ASSERT_NE(again, nullptr);
  // Two nodes and not three: the merges do not pile up, even though the table of the START has
  // been released by now.
  EXPECT_EQ(records<node>(again, again->nodeEntry).size(), 2u);
  // The table a merge would read is released: the next MERGE starts a new table.
  release(again);
  EXPECT_EQ(importer->Table(), nullptr);
  CDskTbl* fresh = load("MERGE", "d");
  ASSERT_NE(fresh, nullptr);
  const auto nodes = records<node>(fresh, fresh->nodeEntry);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(FixedText(nodes[0].name), "d");
}

}  // namespace
