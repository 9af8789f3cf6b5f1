// A render view without a window on its own bus, with the document and main window the
// view reaches, a recorder of what is posted on the bus and a table with two cameras.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "bus/bus_fixture.h"
#include "scene/table/record_defaults.h"
#include "ui/message_loop.h"
#include "vxq/entry_types.h"

class ViewTest : public testing::Test {
 protected:
  ViewTest() {
    g_manager = &bus;
    EXPECT_EQ(bus.addStream("REC", recorder.get(), "test"), 0);
    previousBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return boxAnswer;
    });
    view = std::make_unique<CViewWnd>();
  }
  ~ViewTest() override {
    view.reset();
    doc.RemoveAllDesks();
    SetMessageBoxHandler(previousBoxes_);
    DrainUiQueue();
    g_manager = nullptr;
  }

  // Makes a desk with cameras of the given fields of view the document's current one.
  CDskTbl& AddDesk(std::initializer_list<float> fieldsOfView) {
    auto* table = new CDskTbl;
    table->Init(16, 16);
    std::vector<camera> cameras;
    for (float fov : fieldsOfView) {
      cameras.push_back(MakeCamera("Cam"));
      cameras.back().fov = fov;
    }
    table->cameraEntry = table->Add(static_cast<std::uint32_t>(cameras.size()), sizeof(camera), kEntryCameras);
    std::memcpy(table->Entry(table->cameraEntry)->data, cameras.data(), cameras.size() * sizeof(camera));
    table->view.currentCamera = 0;
    doc.desks.emplace_back(table);
    doc.currentDesk = static_cast<int>(doc.desks.size()) - 1;
    return *table;
  }
  float Fov(CDskTbl& table, std::size_t i) { return table.Records<camera>(table.cameraEntry)[i].fov; }

  // Delivers what was posted and answers the paths the recorder saw since the last call.
  std::vector<std::string> Posted() {
    bus.handleMessage();
    std::vector<std::string> paths = recorder->paths();
    recorder->received.clear();
    return paths;
  }

  // The commands posted to the main window since the last call.
  std::vector<WPARAM> MainWindowCommands() {
    std::vector<WPARAM> commands;
    MSG msg;
    while (PeekUiMessage(msg, PM_REMOVE)) {
      if (msg.hwnd == &mainWnd && msg.message == WM_COMMAND) commands.push_back(msg.wParam);
    }
    return commands;
  }
  static void DrainUiQueue() {
    MSG msg;
    while (PeekUiMessage(msg, PM_REMOVE)) {
    }
  }

  // Held by pointer (a stream's destructor may throw, a fixture's may not), and made
  // before the bus, which closes it.
  std::unique_ptr<RecordingStream> recorder = std::make_unique<RecordingStream>();
  VXQManager bus;
  CViewDoc doc;
  CMainWnd mainWnd;
  std::unique_ptr<CViewWnd> view;
  std::vector<std::string> boxes;
  int boxAnswer = IDOK;

 private:
  MessageBoxHandler previousBoxes_;
};
