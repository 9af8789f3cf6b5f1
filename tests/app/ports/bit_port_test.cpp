// Picture ports: the first material as the viewport's background, a table without one,
// and the picture button's frames and command.
#include "app/ports/bit_button.h"
#include "port_fixture.h"
#include "scene/table/record_defaults.h"
#include "vxq/entry_types.h"

namespace {

// Runs picture ports and buttons in the real view window against a renderer that writes each
// recorded call down as text. A test fills the table or leaves it without a material, hands a new
// port to CreatePort, then compares the recorded calls, the status text and the posted commands.
// The ports are given a pointer to this fixture's table, so they have to go before it is cleared.
class BitPortTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // A return inside the base SetUp leaves that function alone, so the skip or failure is asked
    // for again here; the view may still be null.
    if (IsSkipped() || HasFatalFailure()) return;
    table.Init(16, 16);
    // The renderer comes before the ports, so CreatePort can set a port up within the same call.
    ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  }
  void TearDown() override {
    // The view is null after a skipped set-up.
    if (view && CWnd::FromHandle(view)) view->DestroyAllPorts();
    table.Clear();
    PortTest::TearDown();
  }
  void AddMaterial(std::uint16_t width, std::uint16_t height) {
    CMtl material = MakeMaterial("Picture");
    material.width = width;
    material.height = height;
    // The index kept in materialEntry is how the record is found again for the copy in the next
    // line.
    table.materialEntry = table.Add(1, sizeof(CMtl), kEntryMaterials);
    *static_cast<CMtl*>(table.Entry(table.materialEntry)->data) = material;
  }
  CDskTbl table;
};

TEST_F(BitPortTest, APictureTableWithoutAMaterialFailsToInit) {
  auto* port = new CBitPort;
  const CResult result = view->CreatePort(0, "picture", port, &table);
  EXPECT_EQ(result.code, kRenderOwnError);
  EXPECT_EQ(result.text, "Init Port failed\nCan't init Bitmap\n");
  EXPECT_EQ(port->IsReady(), 0);
  EXPECT_EQ(port->Render().code, 0) << "a port that is not ready draws nothing";
  EXPECT_TRUE(render.Named("ClearCurrentViewport").empty());
}

TEST_F(BitPortTest, APictureFillsItsViewportAndNamesItsSize) {
  AddMaterial(320, 200);
  auto* port = new CBitPort;
  ASSERT_EQ(view->CreatePort(3, "picture", port, &table).code, 0);
  // The first number of each call is the port's index, 3, used as the renderer's group;
  // SetBackground then takes material 0.
  EXPECT_EQ(render.calls, (std::vector<std::string>{"InitGroup(3)", "InitTransforms(3)", "InitViewports(3,1)",
                                                    "InitMaterials(3,1)", "SetBackground(3,0)"}));
  std::string status;
  port->GetStatusText(status);
  EXPECT_EQ(status, "Bitmap 'picture', 320x200");
  render.calls.clear();
  ASSERT_EQ(port->Render().code, 0);
  EXPECT_EQ(render.calls, (std::vector<std::string>{"SetCurrentViewport(3,0)", "ClearCurrentViewport(1,0)"}));
  // The recorder now answers this call with -1, and its own error text becomes the second line of
  // the port's.
  render.results["ClearCurrentViewport"] = -1;
  EXPECT_EQ(port->Render().text, "Render Bitmap failed\ndevice says no");
}

TEST_F(BitPortTest, APressedButtonShowsFrameOneAndPostsItsCommandOnRelease) {
  AddMaterial(64, 32);
  auto* button = new CBitButton;
  button->command = 40020;
  ASSERT_EQ(view->CreatePort(1, "button", button, &table).code, 0);
  render.calls.clear();
  button->SendMessage(WM_LBUTTONDOWN, 0, 0);
  // The middle number is the frame: 1 while pressed, 0 again after the release below.
  EXPECT_EQ(render.calls, std::vector<std::string>{"SetMaterialFrame(1,1,0)"});
  std::string status;
  button->GetStatusText(status);
  EXPECT_EQ(status, "BitButton 'button', Pressed(1), Enabled(1)");
  button->SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(render.Named("SetMaterialFrame").back(), "SetMaterialFrame(1,0,0)");
  // The command is posted, not sent, so it arrives once messages are pumped.
  PumpFor(50);
  EXPECT_EQ(frame_->commands, std::vector<unsigned>{40020}) << "posted to the frame that holds the view";

  // The command list is not cleared, so one entry from the first click must remain one.
  button->enabled = 0;
  render.calls.clear();
  button->SendMessage(WM_LBUTTONDOWN, 0, 0);
  button->SendMessage(WM_LBUTTONUP, 0, 0);
  PumpFor(50);
  EXPECT_TRUE(render.calls.empty());
  EXPECT_EQ(frame_->commands.size(), 1u) << "a disabled button ignores the mouse";
}

}  // namespace
