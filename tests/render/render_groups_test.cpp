// The render object's groups: the array of scene contents, their making and ending, and
// how each group operation reaches its content and leaves its outcome as the last error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/Direct3D/d3d_render.h"
#include "common/null_render.h"

namespace {

// Global because the contents are made and deleted inside the render object, where a test has no
// hold on them. The order of the entries is part of what is checked. Tests clear it midway to look
// at one step alone, and the fixture clears it before each test.
std::vector<std::string> g_events;

// Scene content that records being made, ended and deleted, and succeeds in one operation.
struct CountingStuff : CSceneStuff {
  CountingStuff() { g_events.push_back("made"); }
  ~CountingStuff() { g_events.push_back("deleted"); }
  void FiniMeshes() { g_events.push_back("meshes"); }
  void FiniLights() { g_events.push_back("lights"); }
  void FiniMaterials() { g_events.push_back("materials"); }
  void FiniViewports() { g_events.push_back("viewports"); }
  // The one operation here that reports success, code 0. SetViewTransform is not defined in this
  // type, so a call to it shows the failure of CSceneStuff instead.
  CD3DResult InitTransforms() { return CD3DResult(0); }
};

class CountingRender final : public NullRenderStream<RenderGroups<CountingStuff>> {
 public:
  // The pointer belongs to the global error's string and holds only until that error next changes,
  // so a caller that needs the text for longer must copy it.
  const char* GetLastErrorText() override { return g_renderLastError.text.c_str(); }
};

using Events = std::vector<std::string>;
// The full trace of one content being ended: its four kinds of parts first, its deletion last.
const Events kEnded = {"meshes", "lights", "materials", "viewports", "deleted"};

class RenderGroupsTest : public testing::Test {
 protected:
  // The last error is global too, so without this reset a test would start with the outcome of the
  // one before.
  RenderGroupsTest() {
    g_events.clear();
    g_renderLastError = CD3DResult();
  }
  // Two tables, told apart by address only. As fixture members they outlive the render objects
  // local to the tests, which keep pointers to them.
  CDskTbl table;
  CDskTbl other;
};

// Group 5 in an empty array gives 6 entries, 0 to 5, of which the first five stay null.
TEST_F(RenderGroupsTest, InitGroupGrowsTheArrayAndSetsOnlyItsEntry) {
  CountingRender render;
  EXPECT_EQ(render.InitGroup(5, &table), 0);
  ASSERT_EQ(render.GroupCount(), 6u);
  for (int g = 0; g < 5; ++g) EXPECT_EQ(render.Find(g), nullptr) << g;
  ASSERT_NE(render.Find(5), nullptr);
  EXPECT_EQ(render.Find(5)->table, &table);

  g_events.clear();
  // Three ways of having no content: past the end, below 0, and inside the array with a null
  // entry. None may log an event or resize the array.
  render.FiniGroup(9);
  render.FiniGroup(-1);
  render.FiniGroup(3);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(render.GroupCount(), 6u);
  EXPECT_EQ(render.Find(5)->table, &table);
}

TEST_F(RenderGroupsTest, InitGroupAgainEndsTheFirstContentBeforeMakingTheSecond) {
  CountingRender render;
  render.InitGroup(1, &table);
  g_events.clear();
  EXPECT_EQ(render.InitGroup(1, &other), 0);
  EXPECT_EQ(g_events, (Events{"meshes", "lights", "materials", "viewports", "deleted", "made"}));
  EXPECT_EQ(render.Find(1)->table, &other);

  g_events.clear();
  render.FiniGroup(1);
  EXPECT_EQ(g_events, kEnded);
  EXPECT_EQ(render.Find(1), nullptr);
}

TEST_F(RenderGroupsTest, ForwardedOutcomeBecomesTheLastError) {
  CountingRender render;
  render.InitGroup(0, &table);
  // An old error with a text is planted first; otherwise the empty text after the success below
  // would prove nothing.
  g_renderLastError = CD3DResult(kRenderGenericError);
  ASSERT_FALSE(g_renderLastError.text.empty());
  EXPECT_EQ(render.InitTransforms(0), 0);
  EXPECT_EQ(g_renderLastError.code, 0);
  EXPECT_STREQ(render.GetLastErrorText(), "");

  matrix m{};
  EXPECT_EQ(render.SetViewTransform(0, &m), kRenderNotInitialized) << "content without a device";
  const std::string text = render.GetLastErrorText();
  // Only the start and the end of the text are compared, because the number after # moves with
  // every edit of the source named there.
  EXPECT_EQ(text.rfind("File = Render/Direct3D/d3dmain.cpp, Line = #", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("\nCAUSE: Programmer error, called function without proper initialization\n")) << text;
}

TEST_F(RenderGroupsTest, GroupThatWasNeverMadeAnswersNotInitializedAndTouchesNothing) {
  CountingRender render;
  render.InitGroup(2, &table);
  g_events.clear();
  matrix m{};
  const std::string notInitialized = "CAUSE: Programmer error, called function without proper initialization\n";
  // Group 7 lies outside the array, group 0 inside it but was never made.
  for (int group : {7, 0, -3}) {
    EXPECT_EQ(render.SetWorldTransform(group, &m), kRenderNotInitialized) << group;
    EXPECT_EQ(render.RenderMesh(group, 0), kRenderNotInitialized) << group;
    // The whole text is compared: unlike a failure forwarded from a content, this one carries no
    // file and line in front.
    EXPECT_EQ(render.GetLastErrorText(), notInitialized);
    // These give no result, so only the event list can show that they reached no content, that of
    // group 2 included.
    render.FiniLights(group);
    render.FiniMeshes(group);
  }
  EXPECT_LT(kRenderNotInitialized, 0);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(render.GroupCount(), 3u);
}

TEST_F(RenderGroupsTest, NegativeGroupIsRefused) {
  CountingRender render;
  // Refused before the array grows or a content is made, as the two checks below show.
  EXPECT_EQ(render.InitGroup(-1, &table), kRenderInvalidParameters);
  EXPECT_EQ(render.GroupCount(), 0u);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(RenderGroupsTest, DirectXRenderObjectEndsEveryGroupOnDestroy) {
  ID3DRender render;
  EXPECT_EQ(render.init("RENDER", nullptr), 0);
  EXPECT_EQ(render.streamName, "RENDER");
  render.InitGroup(0, &table);
  render.InitGroup(3, &other);
  render.Destroy();
  // Entries 1 and 2, never made, go as well. Find(0) then lies outside the array and gives null.
  EXPECT_EQ(render.GroupCount(), 0u);
  EXPECT_EQ(render.Find(0), nullptr);
  EXPECT_EQ(render.IsValid(), 0);
}

}  // namespace
