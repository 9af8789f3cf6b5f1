// The document's scenes on the desktop clipboard: another program reads a copied scene
// as a binary 3D file under "Tessan 3D data", a damaged block it puts there is reported
// and leaves the scene shown, and Cut then Paste restores the scene.
#include <cstdlib>

#include "app/document/document_fixture.h"
#include "common/file_bytes.h"
#include "ui/gui_fixture.h"

namespace {

class DocumentClipboardGuiTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previousBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
    doc = std::make_unique<StandInViewDoc>();
    scene = doc->AttachNewScene();
    ASSERT_NE(scene, nullptr);
  }
  void TearDown() override {
    doc.reset();
    if (previousBoxes_) SetMessageBoxHandler(previousBoxes_);
    GuiTest::TearDown();
  }

  std::vector<std::uint8_t> ReadWithXclip() {
    const std::string read = folder_->Path() + "/read.bin";
    EXPECT_EQ(gui_test::RunWhilePumping("timeout 15 xclip -selection clipboard -t 'Tessan 3D data' -o > '" + read + "'", 20000), 0);
    const std::string bytes = ReadBytes(read);
    return {bytes.begin(), bytes.end()};
  }

  std::unique_ptr<StandInViewDoc> doc;
  CDskTbl* scene = nullptr;
  std::vector<std::string> boxes;

 private:
  MessageBoxHandler previousBoxes_;
};

TEST_F(DocumentClipboardGuiTest, AnotherProgramReadsTheCopiedSceneAsABinary3dFile) {
  std::vector<std::uint8_t> saved;
  ASSERT_EQ(scene->Save("", &saved), 1);
  doc->Command(ID_EDIT_COPY);
  EXPECT_TRUE(boxes.empty());
  const std::vector<std::uint8_t> block = ReadWithXclip();
  ASSERT_GT(block.size(), 31u);
  EXPECT_EQ(block[0] | block[1] << 8, 1);
  EXPECT_EQ(block[2] | block[3] << 8 | block[4] << 16 | block[5] << 24, 25);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 6)), "VIEWER DATA VER 98.02.01");
  EXPECT_EQ(block, saved);
}

TEST_F(DocumentClipboardGuiTest, ADamagedBlockFromAnotherProgramLeavesTheSceneShown) {
  const std::string damaged = folder_->Path() + "/damaged.bin";
  WriteBytes(damaged, std::string("\x01\x00\x19\x00\x00\x00VIEWER DATA VER 98.02.01\x00\x02\x00\xff\xff\xff\x7f", 37));
  // xclip stays to serve the block: without our output streams, which the test runner
  // waits to see closed.
  ASSERT_EQ(std::system(("xclip -selection clipboard -t 'Tessan 3D data' -i '" + damaged + "' > /dev/null 2>&1").c_str()), 0);
  PumpFor(100);
  const CPort* port = doc->Port(0)->port.get();
  doc->Command(ID_EDIT_PASTE);
  // The reader's own box comes first; the document's says that the paste failed.
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("Read Data from Clipboard failed!"), std::string::npos);
  EXPECT_EQ(doc->GetCurrentDesk(), scene);
  EXPECT_EQ(doc->Port(0)->port.get(), port);
}

TEST_F(DocumentClipboardGuiTest, CutThenPasteRestoresTheScene) {
  // A load brings a table into its run-time form: the scene read from its own block is
  // what a paste must give.
  std::vector<std::uint8_t> copied;
  ASSERT_EQ(scene->Save("", &copied), 1);
  CDskTbl expected;
  ASSERT_EQ(expected.Load("", &copied), 1);
  std::vector<std::uint8_t> saved;
  ASSERT_EQ(expected.Save("", &saved), 1);
  doc->Command(ID_EDIT_CUT);
  ASSERT_EQ(doc->GetCurrentDesk(), nullptr);
  doc->Command(ID_EDIT_PASTE);
  CDskTbl* pasted = doc->GetCurrentDesk();
  ASSERT_NE(pasted, nullptr);
  std::vector<std::uint8_t> restored;
  ASSERT_EQ(pasted->Save("", &restored), 1);
  EXPECT_EQ(restored, saved);
  EXPECT_EQ(doc->Port(0)->table, pasted);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
