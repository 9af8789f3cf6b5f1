// The document with a stand-in for the render view's ports: the view's port operations
// are recorded, a port made is kept until the view would finish it, and a port finished
// checks that the table it drew is still held (by the document, or as the new table of a
// port that failed). Boxes are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/document/view_doc.h"
#include "app/ports/port.h"
#include "common/temp_folder.h"
#include "platform/message_box.h"
#include "scene/binary3d/saved_scene.h"
#include "ui/clipboard.h"
#include "ui/command_ids.h"
#include "vxq/render.h"

class StandInViewDoc : public CViewDoc {
 public:
  struct ShownPort {
    std::unique_ptr<CPort> port;
    CDskTbl* table;
    std::string name;
  };

  ~StandInViewDoc() override {
    // The view goes first, then the document.
    for (auto& [index, shown] : ports) FinishPort(shown);
    ports.clear();
  }

  // Sends a command as the menu does.
  void Command(unsigned id) { OnCmdMsg(id, 0, nullptr); }
  // The port the stand-in view shows at `index`, or null.
  const ShownPort* Port(int index) const {
    const auto found = ports.find(index);
    return found == ports.end() ? nullptr : &found->second;
  }
  // Puts a fresh scene on show as desk 0, as an attach does.
  CDskTbl* AttachNewScene() {
    auto* table = new CDskTbl;
    BuildSavedScene(*table);
    return AttachDsk(table) ? table : nullptr;
  }

  std::map<int, ShownPort> ports;
  bool failCreate = false;
  int portsMade = 0;
  int portsFinished = 0;
  CDskTbl* pendingTable = nullptr;  // the table handed with the last port made

 protected:
  CResult CreatePortInView(int index, const std::string& name, CPort* port, CDskTbl* table) override {
    // As the view does: the port at the index first, then the new one takes its place
    // and keeps it even when it fails.
    DestroyPortInView(index);
    ports[index] = ShownPort{std::unique_ptr<CPort>(port), table, name};
    pendingTable = table;
    ++portsMade;
    return failCreate ? CResult(kRenderOwnError) : CResult();
  }
  void DestroyPortInView(int index) override {
    const auto found = ports.find(index);
    if (found == ports.end()) return;
    FinishPort(found->second);
    ports.erase(found);
  }

 private:
  void FinishPort(ShownPort& shown) {
    // A port that failed is finished while its new table is still held by the document.
    bool held = failCreate && shown.table == pendingTable;
    for (const AnnouncedTable& desk : desks) held = held || desk.get() == shown.table;
    EXPECT_TRUE(held) << "port " << shown.name << " finished after its table went";
    // A freed table is caught here under the address sanitizer.
    if (held && shown.table) {
      EXPECT_NE(shown.table->capacity, 0u);
    }
    ++portsFinished;
  }
};

class DocumentTest : public testing::Test {
 protected:
  DocumentTest() {
    previousBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return boxAnswer;
    });
    ClearClipboard();
  }
  ~DocumentTest() override {
    doc.reset();
    SetMessageBoxHandler(previousBoxes_);
  }

  static void ClearClipboard() {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }
  static std::vector<std::uint8_t> SavedBytes(CDskTbl& table) {
    std::vector<std::uint8_t> block;
    EXPECT_EQ(table.Save("", &block), 1);
    return block;
  }
  bool BoxSaid(const std::string& text) const {
    for (const std::string& box : boxes)
      if (box.find(text) != std::string::npos) return true;
    return false;
  }

  TempFolder folder{"vxq-doc-"};
  std::unique_ptr<StandInViewDoc> doc = std::make_unique<StandInViewDoc>();
  std::vector<std::string> boxes;
  int boxAnswer = IDOK;

 private:
  MessageBoxHandler previousBoxes_;
};
