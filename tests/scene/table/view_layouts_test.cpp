// Viewport layouts of a 3D port: the default whole-port item, rectangles, cameras and
// the nodes hidden per viewport.
// Fields of packed records are compared as copies (unary +): gtest would otherwise bind
// references to unaligned memory.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/table/record_defaults.h"
#include "scene/table/view_layouts.h"
#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"

namespace {

// Leaves the camera name, cameraIndex and hide list at the defaults of CViewItem. Tests rely on
// that: an item built here still has cameraIndex -1.
CViewItem Item(const char* name, int left, int top, int right, int bottom) {
  CViewItem item;
  SetFixedText(item.name, name);
  item.left = left;
  item.top = top;
  item.right = right;
  item.bottom = bottom;
  return item;
}

TEST(ViewLayouts, DefaultWholePortItemGoesInFrontOfNamedItems) {
  struct Case {
    const char* what;
    std::vector<CViewItem> items;
    std::vector<std::string> names;
  };
  // The name decides, not the rectangle: "port" covers the whole 640 by 480 frame and still gets
  // an unnamed item in front of it. An unnamed item already in front is kept, so the last list
  // stays at two.
  const Case cases[] = {
      {"empty list", {}, {""}},
      {"two window lines", {Item("1", 0, 0, 320, 480), Item("2", 320, 0, 640, 480)}, {"", "1", "2"}},
      {"named port", {Item("port", 0, 0, 640, 480)}, {"", "port"}},
      {"whole port already first", {Item("", 0, 0, 640, 480), Item("2", 0, 0, 10, 10)}, {"", "2"}},
  };
  for (const Case& c : cases) {
    // EnsureDefaultViewItem changes the list in place. Working on a copy keeps the original front
    // item, which the condition below needs to tell an inserted item from one that was already
    // there.
    std::vector<CViewItem> items = c.items;
    EnsureDefaultViewItem(items);
    std::vector<std::string> names;
    for (const CViewItem& item : items) names.emplace_back(FixedText(item.name));
    EXPECT_EQ(names, c.names) << c.what;
    const CViewItem& first = items.front();
    EXPECT_EQ(+first.cameraIndex, -1) << c.what;
    // The full-frame bounds are required only of an inserted item. In the last case the front item
    // is the caller's own, and whatever rectangle it has must stand.
    if (c.items.empty() || c.items.front().name[0] != '\0') {
      EXPECT_EQ(+first.left, 0);
      EXPECT_EQ(+first.top, 0);
      EXPECT_EQ(+first.right, 640);
      EXPECT_EQ(+first.bottom, 480);
      EXPECT_TRUE(first.hides.empty());
    }
  }
}

TEST(ViewLayouts, RectanglesMapThe640By480FrameOntoThePort) {
  const CFRect port = {0.1f, 0.2f, 0.9f, 1.0f};
  struct Case {
    CViewItem item;
    CFRect expected;
  };
  // Each edge is the port's edge plus a fraction of its size, here 0.8 both ways. For item "3",
  // left is 0.1 + 160/640 * 0.8 = 0.3 and top is 0.2 + 120/480 * 0.8 = 0.4. The far edges, 480 and
  // 360, give 0.7 and 0.8 the same way.
  const Case cases[] = {
      {Item("", 0, 0, 640, 480), port},
      {Item("1", 0, 0, 320, 480), {0.1f, 0.2f, 0.5f, 1.0f}},
      {Item("2", 320, 0, 640, 480), {0.5f, 0.2f, 0.9f, 1.0f}},
      {Item("3", 160, 120, 480, 360), {0.3f, 0.4f, 0.7f, 0.8f}},
  };
  for (const Case& c : cases) {
    const CFRect r = ViewItemRect(c.item, port);
    EXPECT_NEAR(r.left, c.expected.left, 1e-6f);
    EXPECT_NEAR(r.top, c.expected.top, 1e-6f);
    EXPECT_NEAR(r.right, c.expected.right, 1e-6f);
    EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-6f);
  }
}

// A scene of two cameras and three nodes, in which Sphere starts hidden and Box starts visible.
// Hiding and restoring can therefore be checked from both starting states.
class SceneWithCamerasAndNodes : public testing::Test {
 protected:
  void SetUp() override {
    table.Init(8, 8);
    table.cameraEntry = table.Add(2, sizeof(camera), kEntryCameras);
    auto cameras = table.Records<camera>(table.cameraEntry);
    cameras[0] = MakeCamera("Front");
    cameras[1] = MakeCamera("Top");
    // The current camera differs from camera 0, the fallback for an unknown name. With both at 0
    // the cases could not tell "no name" from "name not found".
    table.view.currentCamera = 1;
    table.nodeEntry = table.Add(3, sizeof(node), kEntryNodes);
    auto nodes = table.Records<node>(table.nodeEntry);
    nodes[0] = MakeNode("<World>");
    nodes[1] = MakeNode("Box");
    nodes[2] = MakeNode("Sphere");
    // The shadow bit is there to show that hiding and restoring touch the hidden bit alone.
    nodes[2].flags = nodeflag::hidden | nodeflag::shadow;
  }
  std::uint32_t Flags(int i) { return table.Records<node>(table.nodeEntry)[i].flags; }
  CDskTbl table;
};

TEST_F(SceneWithCamerasAndNodes, CameraIsFoundByExactNameOrFallsBack) {
  struct Case {
    const char* camera;
    std::int16_t index;
    std::int16_t resolved;
    std::uint16_t used;
  };
  // Index -1 means not yet resolved. An unknown name settles on camera 0 and stores it, while an
  // empty name leaves -1 in place and answers the current camera. In the last case the name says
  // camera 0, but the stored 1 wins because the name is no longer looked up.
  const Case cases[] = {
      {"Top", -1, 1, 1},       {"Front", -1, 0, 0}, {"top", -1, 0, 0},  // exact, case and all
      {"Nowhere", -1, 0, 0},   {"", -1, -1, 1},     // no name: the scene's current camera
      {"Front", 1, 1, 1},      // resolved once, kept
  };
  for (const Case& c : cases) {
    CViewItem item;
    SetFixedText(item.camera, c.camera);
    item.cameraIndex = c.index;
    EXPECT_EQ(ResolveViewCamera(item, table), +c.used) << c.camera;
    EXPECT_EQ(+item.cameraIndex, +c.resolved) << c.camera;
  }
  CDskTbl noCameras;
  noCameras.Init(8, 8);
  CViewItem item;
  SetFixedText(item.camera, "Top");
  // A table without cameras also answers 0, so that result does not prove that a camera exists.
  EXPECT_EQ(ResolveViewCamera(item, noCameras), 0);
}

TEST_F(SceneWithCamerasAndNodes, HiddenNodesAreSetWhileDrawnThenRestored) {
  CViewItem item;
  for (const char* name : {"Box", "Missing", "Sphere", "Box"}) {
    CViewHide hide;
    SetFixedText(hide.node, name);
    item.hides.push_back(hide);
  }
  // Names become node indices, and each entry saves its node's hidden bit before setting it. The
  // surviving entries are Box, Sphere, Box with indices 1, 2, 1.
  HideViewNodes(item, table);
  ASSERT_EQ(item.hides.size(), 3u);  // the unknown name is gone
  EXPECT_EQ(+item.hides[0].nodeIndex, 1);
  EXPECT_EQ(+item.hides[1].nodeIndex, 2);
  EXPECT_NE(Flags(1) & nodeflag::hidden, 0u);
  EXPECT_EQ(+item.hides[2].savedHidden, 1);  // Box listed twice: the second saw it hidden
  // The second Box entry saved 1 and the first saved 0. Going backward writes 1 and then 0, which
  // leaves Box visible; going forward would end on 1 and leave it hidden.
  RestoreViewNodes(item, table);
  EXPECT_EQ(Flags(1), 0u);  // last entry first, so Box ends as it began
  EXPECT_EQ(Flags(2), nodeflag::hidden | nodeflag::shadow);

  // Indices resolved on a larger scene name no node of a smaller one.
  item.hides[1].nodeIndex = 7;
  // Index 7 is past the three nodes, so the entry is dropped. It is not looked up again by its
  // name, although Sphere exists, and only the two Box entries remain.
  HideViewNodes(item, table);
  EXPECT_EQ(item.hides.size(), 2u);
  RestoreViewNodes(item, table);
  EXPECT_EQ(Flags(1), 0u);
}

TEST(ViewLayouts, CopyingAnItemCopiesItsHideList) {
  CViewItem item = Item("1", 1, 2, 3, 4);
  SetFixedText(item.camera, "Top");
  item.cameraIndex = 2;
  item.mirror = 1;
  item.hides.resize(2);
  SetFixedText(item.hides[1].node, "Box");
  const CViewItem copy = item;
  // Emptying the source after the copy exposes a shared list: the copy must still hold two
  // entries.
  item.hides.clear();
  EXPECT_EQ(FixedText(copy.name), "1");
  EXPECT_EQ(FixedText(copy.camera), "Top");
  EXPECT_EQ(+copy.cameraIndex, 2);
  EXPECT_EQ(+copy.mirror, 1);
  ASSERT_EQ(copy.hides.size(), 2u);
  EXPECT_EQ(FixedText(copy.hides[1].node), "Box");
  // Entries made by resize have no node yet, and -1 marks that state.
  EXPECT_EQ(+copy.hides[0].nodeIndex, -1);
  EXPECT_TRUE(g_viewItems.empty());
}

}  // namespace
