// Node states, record links, material insertion and the index list.
#include "scene_builder.h"

namespace {

// Checks what SceneRuntime writes back into the records of a CDskTbl. A test fills a table through
// SceneBuilder, builds a runtime on it, calls a linking, reset or insertion method, then reads the
// table's records again. Node edits through `b.nodes` must come before Build, which copies the
// nodes into the table; later edits go through the runtime. The Materials fixture wraps this order
// in its own Build, and the last test exercises IndexArray without any table.
TEST(NodeStates, MadeOncePerNodeWithDefaultsAndNotStored) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  b.AddNode("A", nodekind::dummy, 0);
  SceneRuntime rt = b.Build();
  ASSERT_EQ(rt.NodeStates().size(), 2u);
  EXPECT_TRUE(b.table.Entry(b.table.nodeStateEntry)->flags & kEntryNotStoredData);
  // SceneBuilder::Build overwrites only `base`, so scale and local still show what the runtime's
  // constructor gave them.
  ExpectVectorNear(rt.NodeStates()[1].scale, {1, 1, 1});
  ExpectMatrixNear(rt.NodeStates()[1].local, Translation(0, 0, 0));
  const std::uint16_t entry = b.table.nodeStateEntry;
  // A second runtime on the same table must reuse the state entry already there, so its index may
  // not change.
  SceneRuntime again(&b.table);
  EXPECT_EQ(+b.table.nodeStateEntry, entry);

  // With no node entry there is nothing to make states for, and the frame, navigation and motion
  // calls must cope with having no records.
  CDskTbl empty;
  empty.Init(8, 8);
  SceneRuntime none(&empty);
  EXPECT_EQ(empty.nodeStateEntry, kNoIndex);
  none.UpdateFrame();
  none.Navigate({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 1, 0);
  none.BeginMotion();
}

TEST(Links, CamerasAndLightsLinkTheirNodesAndKeysResetBases) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto cam = b.AddNode("Cam", nodekind::camera, 0);
  const auto lamp = b.AddNode("Lamp", nodekind::light, 0);
  camera c0 = MakeCamera("Stray"), c1 = MakeCamera("Cam");
  // The table has three nodes, so 300 names none of them. The stray camera still takes record 0,
  // which is why the node "Cam" must link to 1.
  c0.node = 300;  // out of range: ignored
  c1.node = cam;
  b.table.cameraEntry = b.AddEntry(std::vector<camera>{c0, c1}, kEntryCameras);
  light l = MakeLight("Lamp");
  l.node = lamp;
  b.table.lightEntry = b.AddEntry(std::vector<light>{l}, kEntryLights);
  // Only the lamp has a key matrix. ResetTransforms takes the lamp's base from it, while the
  // camera keeps the base the builder wrote.
  b.nodes[lamp].keyEntry = b.AddEntry(std::vector<matrix>{Translation(4, 0, 0)}, kEntryKeyMatrices);
  SceneRuntime rt = b.Build();
  rt.LinkAll();
  EXPECT_EQ(+rt.Nodes()[cam].link, 1);
  EXPECT_EQ(+rt.Nodes()[lamp].link, 0);
  rt.ResetTransforms();
  ExpectMatrixNear(rt.NodeStates()[lamp].base, Translation(4, 0, 0));
  ExpectMatrixNear(rt.NodeStates()[cam].base, Translation(0, 0, 0));
}

class Materials : public ::testing::Test {
 protected:
  // One object with faces using the given material indices.
  SceneRuntime Build(const char* objectName, std::vector<std::uint8_t> faceMaterials, std::vector<CMtl> materials) {
    b.AddNode("<World>", nodekind::root);
    std::vector<face> faces(faceMaterials.size());
    for (std::size_t i = 0; i < faces.size(); ++i) faces[i].material = faceMaterials[i];
    object o = MakeObject();
    std::strcpy(o.name, objectName);
    // Both bits are set beforehand so the tests can see LinkMaterials clear them: 0x04 must give
    // way to the fill mode, and transparency must be worked out afresh.
    o.flags = objectflag::transparent | 0x04;
    o.faceEntry = b.AddEntry(faces, kEntryFaces);
    b.table.objectEntry = b.AddEntry(std::vector<object>{o}, kEntryObjects);
    // The entry starts with no elements and is then grown, so an empty `materials` still leaves a
    // material entry to insert into.
    b.table.materialEntry = b.table.Add(0, sizeof(CMtl), kEntryMaterials);
    b.table.InsertElements(b.table.materialEntry, sizeof(CMtl), 0, static_cast<std::uint32_t>(materials.size()));
    for (std::size_t i = 0; i < materials.size(); ++i) b.table.Records<CMtl>(b.table.materialEntry)[i] = materials[i];
    return b.Build();
  }
  // Looks the faces up anew at each call, so it shows the current indices after LinkMaterials has
  // rewritten them.
  std::span<face> Faces() { return b.table.Records<face>(b.table.Records<object>(b.table.objectEntry)[0].faceEntry); }
  SceneBuilder b;
};

TEST_F(Materials, FillModeAndTransparencyFromNameAndMaterials) {
  CMtl glass = MakeMaterial("Glass");
  glass.transparency = 40;
  SceneRuntime rt = Build("*Dots", {0, 1}, {MakeMaterial("Wood"), glass, MakeBackgroundMaterial("BGND")});
  rt.LinkMaterials();
  // The name "*Dots" gives 0x02, and face 1 uses the glass with transparency 40, which gives the
  // transparent bit.
  EXPECT_EQ(+rt.Objects()[0].flags, 0x02 | objectflag::transparent);
  rt.Materials()[1].transparency = 0;
  rt.LinkMaterials();
  EXPECT_EQ(+rt.Objects()[0].flags, 0x02);
  // The alpha flag alone is enough; both materials have no transparency value at this point.
  rt.Materials()[0].flags |= mtlflag::alpha;
  rt.LinkMaterials();
  EXPECT_EQ(+rt.Objects()[0].flags, 0x02 | objectflag::transparent);
}

TEST_F(Materials, MissingMaterialsGetOneDefaultBeforeTheBackground) {
  // Two materials exist, so 7 and 9 are both missing. They share one default put at index 1, which
  // moves the background from 1 to 2.
  SceneRuntime rt = Build("Box", {0, 7, 9}, {MakeMaterial("Wood"), MakeBackgroundMaterial("BGND")});
  rt.LinkMaterials();
  ASSERT_EQ(rt.Materials().size(), 3u);
  const CMtl& made = rt.Materials()[1];
  EXPECT_STREQ(made.name, "<Default>");
  EXPECT_EQ(+made.width, 1);
  EXPECT_EQ(+made.height, 256);
  EXPECT_EQ(+made.flags, 2u);
  EXPECT_EQ(+made.framePeriod, 50);
  EXPECT_EQ(+made.pixelEntry, kNoIndex);
  EXPECT_EQ(+made.paletteEntry, -1);
  EXPECT_TRUE(rt.Materials()[2].flags & mtlflag::background);
  EXPECT_EQ(+Faces()[0].material, 0);
  EXPECT_EQ(+Faces()[1].material, 1);
  EXPECT_EQ(+Faces()[2].material, 1);
}

TEST_F(Materials, WithNoMaterialsTheDefaultBecomesTheFirst) {
  // There is no background to go before, so the default lands at index 0 and face material 3
  // becomes 0.
  SceneRuntime rt = Build("Box", {3}, {});
  rt.LinkMaterials();
  ASSERT_EQ(rt.Materials().size(), 1u);
  EXPECT_STREQ(rt.Materials()[0].name, "<Default>");
  EXPECT_EQ(+Faces()[0].material, 0);
}

// A set known for an object stands for its faces: transparency comes from the set's
// materials, and a set naming a missing material still sends the faces to the default.
TEST_F(Materials, KnownMaterialSetsGiveWhatTheFacesWould) {
  CMtl glass = MakeMaterial("Glass");
  glass.flags |= mtlflag::alpha;
  MaterialSet seeThrough;
  seeThrough.Add(1);
  SceneRuntime rt = Build("Box", {1, 1}, {MakeMaterial("Wood"), glass, MakeBackgroundMaterial("BGND")});
  // The last argument is the index of the object that the first set belongs to.
  rt.LinkMaterials(std::span(&seeThrough, 1), 0);
  EXPECT_TRUE(rt.Objects()[0].flags & objectflag::transparent);
  EXPECT_EQ(rt.Materials().size(), 3u);

  // A set for objects from index 1 on leaves object 0 to its faces.
  MaterialSet opaque;
  opaque.Add(0);
  rt.LinkMaterials(std::span(&opaque, 1), 1);
  EXPECT_TRUE(rt.Objects()[0].flags & objectflag::transparent);
  // Now the set covers object 0 and wins over its faces: they still name the glass, yet the
  // transparent bit goes.
  rt.LinkMaterials(std::span(&opaque, 1), 0);
  EXPECT_FALSE(rt.Objects()[0].flags & objectflag::transparent);

  MaterialSet missing;
  missing.Add(1);
  missing.Add(200);
  // The face has to name 200 as well, since the set only reports the missing material; the new
  // index 2 is written into the face.
  Faces()[1].material = 200;
  rt.LinkMaterials(std::span(&missing, 1), 0);
  EXPECT_TRUE(rt.Objects()[0].flags & objectflag::transparent);
  ASSERT_EQ(rt.Materials().size(), 4u);
  EXPECT_STREQ(rt.Materials()[2].name, "<Default>");
  EXPECT_EQ(+Faces()[1].material, 2);
}

TEST(InsertMaterials, OpensDefaultsAtThePosition) {
  SceneBuilder b;
  b.table.materialEntry = b.AddEntry(std::vector<CMtl>{MakeMaterial("A"), MakeMaterial("B")}, kEntryMaterials);
  SceneRuntime rt(&b.table);
  // Returns the index of the first new record: A stays at 0, the new ones take 1 and 2, and B
  // moves to 3.
  EXPECT_EQ(rt.InsertMaterials(1, 2), 1u);
  ASSERT_EQ(rt.Materials().size(), 4u);
  EXPECT_STREQ(rt.Materials()[0].name, "A");
  EXPECT_STREQ(rt.Materials()[1].name, "");
  EXPECT_EQ(+rt.Materials()[2].bitsPerPixel, 8);
  EXPECT_STREQ(rt.Materials()[3].name, "B");
  // Position -1 appends, so with four records the new one is number 4.
  EXPECT_EQ(rt.InsertMaterials(-1, 1), 4u);

  CDskTbl bare;
  bare.Init(8, 8);
  SceneRuntime none(&bare);
  EXPECT_EQ(none.InsertDefaultMaterial(), kNoIndex);
}

TEST(IndexArray, AllocKeepsASameSizeListAndSortsThePrefix) {
  IndexArray list;
  std::uint16_t* data = list.Alloc(4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(+list.count, 4);
  EXPECT_EQ(list.Alloc(4), data);
  for (std::uint16_t i = 0; i < 4; ++i) data[i] = static_cast<std::uint16_t>(9 - i);
  // The list holds 9, 8, 7, 6. Sorting three gives 7, 8, 9 and leaves the 6 in place.
  list.Sort(3, [](std::uint16_t a, std::uint16_t b) { return a < b; });
  EXPECT_EQ(std::vector<std::uint16_t>(data, data + 4), (std::vector<std::uint16_t>{7, 8, 9, 6}));
  // A count beyond the list is cut to its four elements, which brings the 6 to the front.
  list.Sort(100, [](std::uint16_t a, std::uint16_t b) { return a < b; });
  EXPECT_EQ(data[0], 6);
  EXPECT_NE(list.Alloc(2), nullptr);
  EXPECT_EQ(+list.count, 2);
  list.Free();
  EXPECT_EQ(+list.data, nullptr);
  EXPECT_EQ(+list.count, 0);
}

}  // namespace
