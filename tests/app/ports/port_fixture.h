// The render view as a real window in a small frame, on its own bus, with a renderer that
// records the port and scene calls and answers viewport selections only for the
// viewports it was given, as the render plug-in does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ports/port.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "bus/vxq_manager.h"
#include "scene/bridge/recording_render.h"
#include "scene/table/view_layouts.h"
#include "ui/gui_fixture.h"

class PortRender : public RecordingRender {
 public:
  int IsValid() override { return 1; }
  long InitGroup(int group, CDskTbl*) override {
    calls.push_back("InitGroup(" + std::to_string(group) + ")");
    return 0;
  }
  long InitViewports(int group, CFRect* rects, std::uint16_t count) override {
    viewports.assign(rects, rects + count);
    calls.push_back("InitViewports(" + std::to_string(group) + "," + std::to_string(count) + ")");
    return 0;
  }
  void FiniViewports(int group) override { calls.push_back("FiniViewports(" + std::to_string(group) + ")"); }
  long SetCurrentViewport(int group, std::uint16_t viewport) override {
    const long result = RecordingRender::SetCurrentViewport(group, viewport);
    return viewport < viewports.size() ? result : kRenderInvalidParameters;
  }
  long BeginRender() override {
    if (surfaceLosses > 0) {
      --surfaceLosses;
      calls.push_back("BeginRender");
      return static_cast<std::int32_t>(0x887601C2u);
    }
    return RecordingRender::BeginRender();
  }
  long Restore() override {
    calls.push_back("Restore");
    return restoreResult;
  }
  long Blit() override { return 0; }
  long ClearRender() override { return 0; }

  std::vector<CFRect> viewports;
  int surfaceLosses = 0;
  long restoreResult = 0;
};

class PortTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    gui_test::GuiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_viewItems.clear();
    g_manager = bus.get();
    view = new CViewWnd;  // deletes itself with its window
    ASSERT_TRUE(view->Create(frame_, 1234));
    view->MoveWindow(0, 0, 400, 300);
  }
  void TearDown() override {
    if (CWnd::FromHandle(view)) {
      view->DestroyAllPorts();
      view->DestroyWindow();
    }
    bus.reset();
    g_manager = nullptr;
    g_viewItems.clear();
    gui_test::GuiTest::TearDown();
  }

  // Ports among the view's children from the bottom of the z-order to the top.
  std::vector<CPort*> BottomToTop() const {
    std::vector<CPort*> order;
    CWnd* top = view->GetWindow(GW_CHILD);
    for (CWnd* w = top ? top->GetWindow(GW_HWNDLAST) : nullptr; w; w = w->GetWindow(GW_HWNDPREV))
      if (auto* port = dynamic_cast<CPort*>(w)) order.push_back(port);
    return order;
  }

  // Made before the bus, which closes it.
  std::unique_ptr<PortRender> renderer = std::make_unique<PortRender>();
  PortRender& render = *renderer;
  std::unique_ptr<VXQManager> bus = std::make_unique<VXQManager>();
  CViewWnd* view = nullptr;
};
