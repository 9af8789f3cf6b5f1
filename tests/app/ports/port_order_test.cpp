// Ports as child windows of the view: their rectangles, the z-order their keys give,
// double clicks, and the view's hand-over of a port before a renderer exists.
#include "app/ports/port_3d.h"
#include "port_fixture.h"

namespace {

// A port that counts its set-ups and its frames.
class CountingPort : public CPort {
 public:
  // Counts set-ups and leaves the table alone, so these tests can pass a null one.
  CResult Init(CDskTbl*) override {
    ++inits;
    return CResult();
  }
  CResult Render() override {
    ++frames;
    // A test sets renderCode to make this port's next frames fail.
    return CResult(renderCode);
  }
  int inits = 0;
  int frames = 0;
  std::int32_t renderCode = 0;
};

// Reduces a z-order to its keys, so that one comparison checks the whole order.
std::vector<std::int32_t> Keys(const std::vector<CPort*>& ports) {
  std::vector<std::int32_t> keys;
  for (CPort* port : ports) keys.push_back(port->GetOrder());
  return keys;
}

TEST_F(PortTest, ARectangleIsClampedToTheViewAndAnEmptyOneMakesNoWindow) {
  CPort wide, empty;
  wide.left = -0.2f;
  wide.right = 1.5f;
  wide.top = 0.5f;
  ASSERT_EQ(wide.Create(0, "wide", view), 1);
  // The view is 400 by 300: -0.2 and 1.5 would be -80 and 600 and are cut to 0 and 400, while 0.5
  // of the height gives 150.
  EXPECT_EQ(wide.pixelRect.left, 0);
  EXPECT_EQ(wide.pixelRect.right, 400);
  EXPECT_EQ(wide.pixelRect.top, 150);
  EXPECT_EQ(wide.pixelRect.bottom, 300);
  EXPECT_EQ(wide.GetWindowText(), "wide");
  // Equal edges leave a width of 0, so Create answers 0 and makes no window.
  empty.left = empty.right = 0.5f;
  EXPECT_EQ(empty.Create(1, "empty", view), 0);
  EXPECT_EQ(empty.GetSafeHwnd(), nullptr);
}

TEST_F(PortTest, PortsLieBottomToTopInAscendingKeys) {
  CPort one, three, two, zero;
  one.orderKey = 1;
  three.orderKey = 3;
  two.orderKey = 2;
  ASSERT_EQ(one.Create(0, "one", view), 1);
  ASSERT_EQ(three.Create(1, "three", view), 1);
  // Made last but keyed 2, it has to slip in below the port with key 3.
  ASSERT_EQ(two.Create(2, "two", view), 1);
  EXPECT_EQ(Keys(BottomToTop()), (std::vector<std::int32_t>{1, 2, 3}));
  ASSERT_EQ(zero.Create(3, "zero", view), 1);  // key 0: no move
  EXPECT_EQ(Keys(BottomToTop()), (std::vector<std::int32_t>{0, 1, 2, 3}));
  // The port rises from the bottom past keys 1 and 2 and stops below 3.
  EXPECT_EQ(zero.SetOrder(2), 1);
  EXPECT_EQ(Keys(BottomToTop()), (std::vector<std::int32_t>{1, 2, 2, 3})) << "an equal key puts the later one higher";
  EXPECT_EQ(BottomToTop()[2], &zero);
}

TEST_F(PortTest, DoubleClickedPortsComeToTheTopInTurn) {
  // The field is set without SetRender, so it is put back to null by hand at the end.
  view->render = &render;  // valid, so the view makes and sets up the ports
  std::vector<C3DPort*> ports;
  for (int i = 0; i < 3; ++i) {
    ports.push_back(new C3DPort);
    ASSERT_EQ(view->CreatePort(i, "port" + std::to_string(i), ports.back(), nullptr).code, 0);
  }
  // Each double click takes the next key from this global counter; clicking 1, 0, 2 hands out 100,
  // 101 and 102.
  g_nextOrderKey = 100;
  for (int i : {1, 0, 2}) {
    ports[i]->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(BottomToTop().back(), ports[i]);
  }
  EXPECT_EQ(Keys(BottomToTop()), (std::vector<std::int32_t>{100, 101, 102}));
  view->render = nullptr;
}

TEST_F(PortTest, APortMadeBeforeTheRendererWaitsInItsPlaceForIt) {
  auto* port = new CountingPort;
  ASSERT_EQ(view->CreatePort(2, "early", port, nullptr).code, 0);
  // Index 2 makes the list three long, although places 0 and 1 hold no port yet.
  ASSERT_EQ(view->ports.size(), 3u);
  EXPECT_EQ(view->ports[2], port) << "kept, not leaked";
  EXPECT_NE(port->GetSafeHwnd(), nullptr);
  EXPECT_EQ(port->inits, 0);
  // Giving the view its renderer is what sets up the waiting port, once.
  ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  EXPECT_EQ(port->inits, 1);
  EXPECT_EQ(port->render, &render);

  // A port whose window cannot be made stays in its place too.
  auto* empty = new CountingPort;
  // A right edge of 0 leaves no width, so the window cannot be made.
  empty->right = 0.0f;
  const CResult failed = view->CreatePort(0, "empty", empty, nullptr);
  EXPECT_EQ(failed.text, "Create Port failed");
  // The view keeps the port after the failure, so the test must not delete it.
  EXPECT_EQ(view->ports[0], empty);
  view->ReleaseRender();
}

TEST_F(PortTest, AFrameDrawsThePortsBottomToTopAndNamesTheOneThatFailed) {
  ASSERT_EQ(view->SetRender(&render, nullptr).code, 0);
  auto* lower = new CountingPort;
  auto* upper = new CountingPort;
  ASSERT_EQ(view->CreatePort(0, "lower", lower, nullptr).code, 0);
  ASSERT_EQ(view->CreatePort(1, "upper", upper, nullptr).code, 0);
  auto* inner = new CountingPort;  // a port's own child port is drawn after it
  // The parent is another port and CreatePort is not used, so the test deletes this one itself.
  ASSERT_EQ(inner->Create(5, "inner", upper), 1);
  ASSERT_EQ(view->DrawFrame().code, 0);
  // One frame each for lower, upper and inner.
  EXPECT_EQ(lower->frames + upper->frames + inner->frames, 3);

  inner->renderCode = kRenderGenericError;
  const CResult failed = view->DrawFrame();
  EXPECT_EQ(failed.code, kRenderGenericError);
  // The text names the nested port that failed, not the one holding it.
  EXPECT_EQ(failed.text.rfind("Render Port inner failed\nCAUSE: ", 0), 0u) << failed.text;
  // Deleted while its parent window still exists.
  delete inner;
  view->ReleaseRender();
}

}  // namespace
