// The overlay as the render plug-in draws it: the ports' status lines 15 pixels apart
// from the top, empty places and empty texts taking no line, the time line below them.
#include "app/interactive/render_engine.h"
#include "app/ports/port_fixture.h"
#include "gfx/gfx_image.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "platform/program_paths.h"

namespace {

// A port that draws nothing and shows a fixed status line.
class TextPort : public CPort {
 public:
  explicit TextPort(std::string line) : line_(std::move(line)) {}
  void GetStatusText(std::string& text) override { text = line_; }

 private:
  std::string line_;
};

class ViewOverlay : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gfx::SetWorld(gfx::DefaultWorld());
    target = gfx::CreateOffscreenWindow(RECT{0, 0, 400, 300});
    // The render plug-in as the program loads it, beside the tests.
    ASSERT_TRUE(LoadRenderEngineLibrary(ProgramFolder() + "VXQrend.dlr", plugin));
    engine = plugin.render;
    ASSERT_EQ(engine->Create(target, target, 0, 0, 0, 0), 0) << engine->GetLastErrorText();
  }
  void TearDown() override {
    if (CWnd::FromHandle(view)) {
      view->DestroyAllPorts();
      view->ReleaseRender();
    }
    if (engine) engine->Destroy();
    if (target) gfx::DestroyOffscreenWindow(target);
    PortTest::TearDown();
  }
  // Rows of the blitted image that hold a white pixel.
  std::vector<bool> WhiteRows() const {
    const gfx::Image image = gfx::ReadWindowImage(target);
    std::vector<bool> rows(static_cast<std::size_t>(image.height), false);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width && !rows[y]; ++x) rows[y] = (image.At(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return rows;
  }
  static bool AnyIn(const std::vector<bool>& rows, int from, int to) {
    for (int y = from; y < to && y < static_cast<int>(rows.size()); ++y)
      if (rows[y]) return true;
    return false;
  }

  RenderEngineLibrary plugin;
  IRender* engine = nullptr;
  HWND target = nullptr;
};

TEST_F(ViewOverlay, StatusLinesLieFifteenPixelsApartWithTheTimeLineBelow) {
  ASSERT_EQ(view->SetRender(engine, nullptr).code, 0);
  const char* lines[] = {"AAAA", "", "gone", "CCCC", "DDDD"};
  for (int i = 0; i < 5; ++i) {
    auto* port = new TextPort(lines[i]);
    port->right = 0.05f;  // a sliver at the left: the text shows beside it
    ASSERT_EQ(view->CreatePort(i, "text", port, nullptr).code, 0);
  }
  view->DestroyPort(2);  // an empty place, as after a cut

  view->showInfo = 0;
  ASSERT_EQ(view->DrawFrame().code, 0);
  EXPECT_FALSE(AnyIn(WhiteRows(), 0, 300)) << "the overlay is off";

  view->showInfo = 1;
  const CResult drawn = view->DrawFrame();
  ASSERT_EQ(drawn.code, 0) << drawn.text;
  const std::vector<bool> rows = WhiteRows();
  for (int top : {10, 25, 40, 55}) EXPECT_TRUE(AnyIn(rows, top, top + 15)) << "a line at " << top;
  EXPECT_FALSE(AnyIn(rows, 0, 10));
  EXPECT_FALSE(AnyIn(rows, 72, 300)) << "three status lines and the time line, nothing lower";
}

}  // namespace
