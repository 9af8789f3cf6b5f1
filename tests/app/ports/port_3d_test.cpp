// 3D ports: one viewport per view layout with its camera and at most the renderer's
// limit, the scene drawn again after a lost surface, the status line of the current node.
#include <cstring>

#include "app/ports/port_3d.h"
#include "port_fixture.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/runtime/scene_builder.h"
#include "vxq/fixed_text.h"

namespace {

// Draws a small built scene through 3D ports in the real view and reads the result from the
// recorded renderer calls. A test calls BuildScene, adds its layouts, gives the view its renderer
// and then calls MakePort, because the viewports are worked out while the port is being created.
// The builder owns the table the port works on; PortTest::TearDown destroys the ports before that
// member goes.
class Port3DTest : public PortTest {
 protected:
  // A table with cameras "CamA" and "CamB", a root and one mesh node in front of them.
  void BuildScene() {
    // The order gives the indexes the layouts resolve to: CamA is 0, CamB is 1.
    std::vector<camera> cameras{MakeCamera("CamA"), MakeCamera("CamB")};
    builder.AddNode("<World>", nodekind::dummy);
    mesh = builder.AddNode("Box", nodekind::object, 0, Translation(0, 10, 0));
    object o = MakeObject();
    // These 12 faces are what the status line reports.
    o.faceCount = 12;
    CDskTbl& t = builder.table;
    t.directoryEntry = builder.AddEntry(std::vector<std::uint32_t>{0}, kEntryTagTable);
    t.cameraEntry = builder.AddEntry(cameras, kEntryCameras);
    t.objectEntry = builder.AddEntry(std::vector<object>{o}, kEntryObjects);
    builder.SetTimeline(0.0f, 10);
    // Each node gets its own key entry holding one matrix, its base; nodes and bases run in
    // parallel.
    for (std::size_t i = 0; i < builder.nodes.size(); ++i)
      builder.nodes[i].keyEntry = builder.AddEntry(std::vector<matrix>{builder.bases[i]}, kEntryKeyMatrices);
    builder.Build();
  }
  // Appends to a global list that PortTest clears before and after each test. The layout numbered
  // 0 is not added here, so the first one added is found at index 1.
  void AddLayout(const char* name, const char* cameraName) {
    CViewItem item;
    SetFixedText(item.name, name);
    SetFixedText(item.camera, cameraName);
    item.left = 320;
    item.right = 640;
    item.bottom = 240;
    g_viewItems.push_back(item);
  }
  // A 3D port with its scene over the table, made by the view on the renderer.
  C3DPort* MakePort(int index) {
    auto* port = new C3DPort;
    // Scene and left edge are set before CreatePort, since the port's set-up inside that call uses
    // them.
    port->scene = new IScene(*bus);
    port->left = 0.5f;
    const CResult made = view->CreatePort(index, "scene", port, &builder.table);
    // An ASSERT cannot be used in a function that returns a value, so a failure is noted and the
    // port still returned.
    EXPECT_EQ(made.code, 0) << made.text;
    return port;
  }

  SceneBuilder builder;
  std::uint16_t mesh = 0;
};

TEST_F(Port3DTest, TwoWindowLayoutsGiveThreeViewportsEachWithItsCamera) {
  BuildScene();
  AddLayout("left", "CamB");
  AddLayout("right", "NoSuchCam");
  ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  C3DPort* port = MakePort(1);
  ASSERT_EQ(render.viewports.size(), 3u);
  EXPECT_FLOAT_EQ(render.viewports[0].left, 0.5f) << "layout 0 covers the port";
  EXPECT_FLOAT_EQ(render.viewports[0].right, 1.0f);
  EXPECT_FLOAT_EQ(render.viewports[0].bottom, 1.0f);
  // The port spans 0.5 to 1 and the layout starts at 320 of 640, its middle: 0.5 + 0.5 * 0.5 =
  // 0.75. Its bottom, 240 of 480, gives 0.5.
  EXPECT_FLOAT_EQ(render.viewports[1].left, 0.75f);
  EXPECT_FLOAT_EQ(render.viewports[1].bottom, 0.5f);
  EXPECT_EQ(g_viewItems[1].cameraIndex, 1);
  EXPECT_EQ(g_viewItems[2].cameraIndex, 0) << "a camera that does not exist is camera 0";

  render.calls.clear();
  ASSERT_EQ(port->Render().code, 0);
  EXPECT_EQ(render.Named("SetCurrentViewport"),
            (std::vector<std::string>{"SetCurrentViewport(1,0)", "SetCurrentViewport(1,1)", "SetCurrentViewport(1,2)"}));
  // Two draws match the two added layouts, not the three viewports; with no layout added, the
  // lost-surface test sees one draw.
  EXPECT_EQ(render.Named("RenderMesh").size(), 2u) << "each layout draws the scene";
  std::string status;
  port->GetStatusText(status);
  EXPECT_EQ(status, "3D-port 'scene', Faces: 12");
  view->DestroyPort(1);
  EXPECT_EQ(render.Named("FiniViewports"), std::vector<std::string>{"FiniViewports(1)"});
  // Deleting the stream by hand answers -1 because destroying the port has already removed it.
  EXPECT_EQ(bus->deleteStream("DATA"), -1) << "the scene left the bus with its port";
}

TEST_F(Port3DTest, APortHandsTheRendererAtMostSixteenViewports) {
  BuildScene();
  // Twenty layouts and layout 0 make 21, five more than the limit.
  for (int i = 0; i < 20; ++i) AddLayout("window", "CamA");
  ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  C3DPort* port = MakePort(0);
  EXPECT_EQ(render.viewports.size(), 16u);
  // The recorder refuses a viewport number it was not given, so drawing past 15 would turn this
  // result into an error.
  const CResult drawn = port->Render();
  EXPECT_EQ(drawn.code, 0) << drawn.text;
  EXPECT_EQ(render.Named("SetCurrentViewport").back(), "SetCurrentViewport(0,15)");
}

TEST_F(Port3DTest, ALostSurfaceIsRestoredAndTheFrameDrawnInTheSameCall) {
  BuildScene();
  ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  C3DPort* port = MakePort(0);
  render.calls.clear();
  // The first BeginRender reports the loss and uses it up, so the second attempt succeeds.
  render.surfaceLosses = 1;
  ASSERT_EQ(port->Render().code, 0);
  EXPECT_EQ(render.Named("Restore").size(), 1u);
  EXPECT_EQ(render.Named("RenderMesh").size(), 1u) << "drawn after the restore";
  EXPECT_EQ(render.Named("EndRender").size(), 1u);

  // Both the first attempt and the one after the restore are lost, and the port gives up with the
  // loss code.
  render.surfaceLosses = 2;
  const CResult lostTwice = port->Render();
  EXPECT_EQ(static_cast<std::uint32_t>(lostTwice.code), 0x887601C2u);
  // rfind from position 0 tests how the text begins and leaves the rest open.
  EXPECT_EQ(lostTwice.text.rfind("Render Scene failed\n", 0), 0u) << lostTwice.text;

  render.surfaceLosses = 1;
  render.restoreResult = kRenderGenericError;
  // When the restore fails, its own code is returned in place of the loss code.
  const CResult notRestored = port->Render();
  EXPECT_EQ(notRestored.code, kRenderGenericError);
  EXPECT_EQ(notRestored.text.rfind("Render Scene failed\nCAUSE: ", 0), 0u) << notRestored.text;
}

TEST_F(Port3DTest, TheLocalStatusShowsTheCurrentNodesPoseWithWrappedAngles) {
  BuildScene();
  ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  C3DPort* port = MakePort(0);
  builder.table.view.currentNode = mesh;
  // Written after the port is made and with no Render in between, so the status line reads exactly
  // these values.
  nodestate& state = builder.table.Records<nodestate>(builder.table.nodeStateEntry)[mesh];
  state.positionNow = vector3{1.0f, 2.0f, 0.0f};
  state.rotationNow = vector3{0.0f, 0.0f, 270.0f};
  state.scaleNow = vector3{1.0f, 1.0f, 1.0f};
  // The string is input as well as output: "LOCAL" asks for the pose, while an empty one gave the
  // face count in the first test.
  std::string status = "LOCAL";
  port->GetStatusText(status);
  // 270 degrees is shown as 270 - 360 = -90.
  EXPECT_EQ(status, "Box local   mov 1.0 2.0 0.0  rot 0.0 0.0 -90.0");
}

}  // namespace
