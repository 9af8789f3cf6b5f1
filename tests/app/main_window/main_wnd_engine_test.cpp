// Changing the render engine: the new engine replaces the old one; an engine that cannot
// be loaded or whose renderer cannot be created leaves the old one drawing.
#include <gtest/gtest.h>

#include "common/null_render.h"
#include "app/main_window/main_wnd_fixture.h"

namespace {

// The engine in use before the change: counts its creations and destructions.
class OldRender : public NullRender {
 public:
  long Create(HWND, HWND, int, std::uint32_t width, std::uint32_t, std::uint32_t) override {
    ++creates;
    createdWidth = width;
    valid = true;
    return 0;
  }
  void Destroy() override {
    ++destroys;
    valid = false;
  }
  int IsValid() override { return valid ? 1 : 0; }
  long GetFullModeInfo(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) override {
    width = 1024;
    height = 768;
    bits = 32;
    return 0;
  }
  int creates = 0;
  int destroys = 0;
  std::uint32_t createdWidth = 0;
  bool valid = false;
};

class EngineChangeTest : public MainWndTest {
 protected:
  void SetUp() override {
    MainWndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    old.Create(nullptr, nullptr, 0, 1024, 768, 32);
    g_render = &old;
    g_view->SetRender(&old, nullptr);
  }
  void TearDown() override {
    MainWndTest::TearDown();
    g_render = nullptr;
    g_render2 = nullptr;
  }
  // Held apart: a render object's destructor may throw, a fixture's may not.
  std::unique_ptr<OldRender> held = std::make_unique<OldRender>();
  OldRender& old = *held;
};

TEST_F(EngineChangeTest, ARendererThatCannotBeCreatedLeavesTheOldEngineDrawing) {
  EXPECT_EQ(frame->LoadRenderEngine(VXQ_FAILING_ENGINE), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Render Creation failed"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("the test engine makes no device"), std::string::npos) << boxes[0];
  // Finished, then made again on the display it had.
  EXPECT_EQ(old.destroys, 1);
  EXPECT_EQ(old.creates, 2);
  EXPECT_EQ(old.createdWidth, 1024u);
  EXPECT_EQ(g_render, &old);
  EXPECT_EQ(g_view->render, &old);
  EXPECT_TRUE(old.IsValid());
  EXPECT_EQ(g_renderLibrary, nullptr) << "the failed engine's library is not kept";
}

TEST_F(EngineChangeTest, AFileWithoutAnEngineLeavesTheOldOneUntouched) {
  EXPECT_EQ(frame->LoadRenderEngine(profile_.Path() + "/none.dlr"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Invalid Render Engine!");
  EXPECT_EQ(old.destroys, 0);
  EXPECT_EQ(g_render, &old);
}

TEST_F(EngineChangeTest, AWorkingEngineReplacesTheOldOne) {
  EXPECT_EQ(frame->LoadRenderEngine(VXQ_TEST_ENGINE), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(old.destroys, 1);
  EXPECT_EQ(old.creates, 1);
  ASSERT_NE(g_render, nullptr);
  EXPECT_NE(g_render, &old);
  EXPECT_TRUE(g_render->IsValid());
  EXPECT_EQ(g_view->render, g_render);
  EXPECT_NE(g_renderLibrary, nullptr);
  EXPECT_EQ(ProfileGetString("Settings", "RenderEngine", ""), VXQ_TEST_ENGINE);
}

}  // namespace
