// The document's scenes: attaching, opening and pasting replace the scene on show only
// once the new table is read and its port made; a desk goes only after its port; whole
// scenes travel through the clipboard in the private format; autoplay.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/document/document_fixture.h"
#include "app/main_window/main_wnd.h"
#include "app/ports/bit_button.h"
#include "base/settings.h"
#include "platform/window_messages.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/table/doc_paths.h"
#include "ui/message_loop.h"

namespace {

void PutOnClipboard(const std::vector<std::uint8_t>& block) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_TRUE(SetClipboardData(RegisterClipboardFormat("Tessan 3D data"), block));
  CloseClipboard();
}

std::optional<std::vector<std::uint8_t>> ClipboardBlock() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  auto block = GetClipboardData(RegisterClipboardFormat("Tessan 3D data"));
  CloseClipboard();
  return block;
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The posted commands to `window` waiting in the queue, taken out.
std::vector<WPARAM> TakeCommands(CWnd* window) {
  std::vector<WPARAM> commands;
  MSG msg;
  while (PeekUiMessage(msg, PM_REMOVE))
    if (msg.hwnd == window && msg.message == WM_COMMAND) commands.push_back(msg.wParam);
  return commands;
}

TEST_F(DocumentTest, CopyPutsABinary3dFileUnderThePrivateFormat) {
  CDskTbl* scene = doc->AttachNewScene();
  ASSERT_NE(scene, nullptr);
  doc->Command(ID_EDIT_COPY);
  const auto block = ClipboardBlock();
  ASSERT_TRUE(block.has_value());
  // Record 1, 25 bytes: the banner with its terminator.
  ASSERT_GT(block->size(), 31u);
  EXPECT_EQ((*block)[0] | (*block)[1] << 8, 1);
  EXPECT_EQ((*block)[2] | (*block)[3] << 8 | (*block)[4] << 16 | (*block)[5] << 24, 25);
  EXPECT_STREQ(reinterpret_cast<const char*>(block->data() + 6), "VIEWER DATA VER 98.02.01");
  EXPECT_EQ(*block, SavedBytes(*scene));
  EXPECT_TRUE(boxes.empty());
  // The scene stays.
  EXPECT_EQ(doc->GetCurrentDesk(), scene);
  EXPECT_EQ(doc->portsFinished, 0);
}

TEST_F(DocumentTest, CutThenPasteRestoresTheScene) {
  CDskTbl* scene = doc->AttachNewScene();
  ASSERT_NE(scene, nullptr);
  // A load brings a table into its run-time form: the scene read from its own block is
  // what a paste must give.
  std::vector<std::uint8_t> copied = SavedBytes(*scene);
  CDskTbl expected;
  ASSERT_EQ(expected.Load("", &copied), 1);
  const std::vector<std::uint8_t> before = SavedBytes(expected);
  g_docFolder = folder.Path() + "/";
  std::strcpy(dataFile, "scene.3d");

  doc->Command(ID_EDIT_CUT);
  EXPECT_EQ(doc->GetCurrentDesk(), nullptr);
  EXPECT_EQ(doc->Port(0), nullptr);
  EXPECT_EQ(doc->GetPathName(), "empty");

  doc->Command(ID_EDIT_PASTE);
  CDskTbl* pasted = doc->GetCurrentDesk();
  ASSERT_NE(pasted, nullptr);
  ASSERT_NE(doc->Port(0), nullptr);
  EXPECT_EQ(doc->Port(0)->name, "Clipboard");
  EXPECT_EQ(doc->Port(0)->table, pasted);
  EXPECT_EQ(SavedBytes(*pasted), before);
  EXPECT_EQ(doc->GetPathName(), "Untitled");
  // A pasted scene has no file.
  EXPECT_EQ(g_docFolder, "");
  EXPECT_STREQ(dataFile, "");
  EXPECT_TRUE(boxes.empty());
}

// A block that is no scene is reported, and the scene on show, its port, its folder and
// its file name stay.
TEST_F(DocumentTest, ADamagedBlockPastedLeavesTheSceneShown) {
  CDskTbl* scene = doc->AttachNewScene();
  ASSERT_NE(scene, nullptr);
  const std::vector<std::uint8_t> good = SavedBytes(*scene);
  std::vector<std::uint8_t> wrongLength = good;
  wrongLength[2] = 0xFF;
  const struct {
    const char* name;
    std::vector<std::uint8_t> block;
  } cases[] = {
      {"cut after the banner", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
      {"record length past the end", wrongLength},
      {"text", {'n', 'o', ' ', 's', 'c', 'e', 'n', 'e'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_docFolder = folder.Path() + "/";
    std::strcpy(dataFile, "scene.3d");
    boxes.clear();
    PutOnClipboard(c.block);
    const CPort* port = doc->Port(0)->port.get();
    doc->Command(ID_EDIT_PASTE);
    EXPECT_TRUE(BoxSaid("Read Data from Clipboard failed!"));
    EXPECT_EQ(doc->GetCurrentDesk(), scene);
    ASSERT_NE(doc->Port(0), nullptr);
    EXPECT_EQ(doc->Port(0)->port.get(), port);
    EXPECT_EQ(g_docFolder, folder.Path() + "/");
    EXPECT_STREQ(dataFile, "scene.3d");
  }
  EXPECT_EQ(SavedBytes(*scene), good);
}

// A clipboard that does not open: Copy says so, and Cut keeps the scene.
TEST_F(DocumentTest, ARefusedCopyIsReportedAndCutKeepsTheScene) {
  CDskTbl* scene = doc->AttachNewScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));  // held open: the document cannot open it
  for (const unsigned command : {ID_EDIT_COPY, ID_EDIT_CUT}) {
    SCOPED_TRACE(command);
    boxes.clear();
    doc->Command(command);
    EXPECT_TRUE(BoxSaid("Open Clipboard failed"));
    EXPECT_EQ(doc->GetCurrentDesk(), scene);
    EXPECT_NE(doc->Port(0), nullptr);
  }
  CloseClipboard();
  EXPECT_FALSE(ClipboardBlock().has_value());
}

// Paste with nothing of the private format reads nothing and shows nothing.
TEST_F(DocumentTest, PasteWithoutTheFormatDoesNothing) {
  CDskTbl* scene = doc->AttachNewScene();
  doc->Command(ID_EDIT_PASTE);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(doc->GetCurrentDesk(), scene);
  EXPECT_EQ(doc->portsMade, 1);
}

TEST_F(DocumentTest, AnAttachedSceneReplacesTheOneShownAfterItsPort) {
  CDskTbl* first = doc->AttachNewScene();
  CDskTbl* second = doc->AttachNewScene();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(doc->GetCurrentDesk(), second);
  EXPECT_EQ(doc->Port(0)->table, second);
  EXPECT_EQ(doc->Port(0)->name, "3DPort_0");
  EXPECT_EQ(doc->portsFinished, 1);  // the first port, while its table was still held
  EXPECT_EQ(doc->AttachDsk(nullptr), 0);
  EXPECT_EQ(doc->GetCurrentDesk(), second);
  // Announced again, the shown table stays the document's, once.
  EXPECT_EQ(doc->AttachDsk(second), 0);
  EXPECT_EQ(doc->GetCurrentDesk(), second);
  EXPECT_EQ(doc->Port(0)->table, second);
  EXPECT_NE(second->capacity, 0u);
}

// The view cannot set the new port up: it is finished before its table goes, the failure
// is shown, and the table released.
TEST_F(DocumentTest, APortThatFailsIsFinishedAndItsTableReleased) {
  CDskTbl* first = doc->AttachNewScene();
  ASSERT_NE(first, nullptr);
  doc->failCreate = true;
  EXPECT_EQ(doc->AttachNewScene(), nullptr);
  EXPECT_FALSE(boxes.empty());
  EXPECT_EQ(doc->Port(0), nullptr);
  EXPECT_EQ(doc->portsFinished, 2);
  // The desk stays the document's (the view finished its port before making the new one).
  EXPECT_EQ(doc->GetCurrentDesk(), first);
}

TEST_F(DocumentTest, OpeningABinary3dFileReplacesTheSceneOnlyOnceRead) {
  CDskTbl* scene = doc->AttachNewScene();
  ASSERT_NE(scene, nullptr);
  g_docFolder = "/shown/";
  g_docFileName = "shown.3d";
  std::strcpy(dataFile, "shown.3d");
  const std::string damaged = folder.Path() + "/damaged.3d";
  WriteFileBytes(damaged, {'P', 'K', 3, 4, 0, 0});
  EXPECT_FALSE(doc->OpenDocument(damaged));
  EXPECT_EQ(doc->GetCurrentDesk(), scene);
  EXPECT_EQ(doc->Port(0)->table, scene);
  EXPECT_EQ(g_docFolder, "/shown/");
  EXPECT_STREQ(dataFile, "shown.3d");

  CDskTbl source;
  BuildSavedScene(source);
  const std::string path = folder.Path() + "/good.3d";
  ASSERT_EQ(source.Save(path.c_str(), nullptr), 1);
  ASSERT_TRUE(doc->OpenDocument(path));
  CDskTbl* opened = doc->GetCurrentDesk();
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, scene);
  EXPECT_EQ(doc->Port(0)->table, opened);
  EXPECT_EQ(doc->Port(0)->name, "3DPort_0");
  EXPECT_EQ(g_docFolder, folder.Path() + "/");
  EXPECT_STREQ(dataFile, "good.3d");
  EXPECT_EQ(doc->portsFinished, 1);
}

TEST_F(DocumentTest, AnUnknownExtensionOpensNothing) {
  CDskTbl* scene = doc->AttachNewScene();
  const std::string path = folder.Path() + "/notes.txt";
  WriteFileBytes(path, {'x'});
  EXPECT_FALSE(doc->OpenDocument(path));
  EXPECT_EQ(doc->GetCurrentDesk(), scene);
}

// A GIF picture is a page: one material holding its pixels and palette, shown by a
// button that posts "New Object"; one that does not load is reported, the scene stays.
TEST_F(DocumentTest, AGifPictureOpensAsAButtonPage) {
  CDskTbl* scene = doc->AttachNewScene();
  const std::string broken = folder.Path() + "/broken.gif";
  WriteFileBytes(broken, {'G', 'I', 'F', '8', '9', 'a'});
  EXPECT_FALSE(doc->OpenDocument(broken));
  EXPECT_TRUE(BoxSaid("Can't load file :\n" + broken));
  EXPECT_EQ(doc->GetCurrentDesk(), scene);

  const std::string path = folder.Path() + "/page.gif";
  ASSERT_EQ(std::system(("convert -size 5x3 xc:red -colors 4 '" + path + "'").c_str()), 0);
  ASSERT_TRUE(doc->OpenDocument(path));
  CDskTbl* page = doc->GetCurrentDesk();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(DeskHoldsScene(page));
  ASSERT_NE(doc->Port(0), nullptr);
  EXPECT_EQ(doc->Port(0)->name, "Bitmap_0");
  const auto* button = dynamic_cast<const CBitButton*>(doc->Port(0)->port.get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->command, 33001);
  const auto materials = page->Records<CMtl>(page->materialEntry);
  ASSERT_EQ(materials.size(), 1u);
  const CMtl& m = materials[0];
  EXPECT_EQ(m.flags, 0x32u);
  EXPECT_EQ(m.bitsPerPixel, 8);
  EXPECT_EQ(+m.width, 5);
  EXPECT_EQ(+m.height, 3);
  EXPECT_EQ(+m.frames, 1);
  EXPECT_EQ(+m.framePeriod, 50);
  ASSERT_TRUE(page->Exists(m.pixelEntry));
  EXPECT_EQ(+page->Entry(m.pixelEntry)->bytes, 15u);
  ASSERT_TRUE(page->Exists(static_cast<std::uint16_t>(m.paletteEntry)));
  const auto* palette = static_cast<const std::uint8_t*>(page->Entry(static_cast<std::uint16_t>(m.paletteEntry))->data);
  const std::uint8_t index = static_cast<const std::uint8_t*>(page->Entry(m.pixelEntry)->data)[0];
  EXPECT_EQ(palette[3 * index], 255);
  EXPECT_EQ(palette[3 * index + 1], 0);
}

// The bus carries a path of at most 255 bytes: a longer one is refused, never cut.
TEST_F(DocumentTest, APathTheBusCannotCarryWholeIsNotOpened) {
  std::string path = folder.Path() + "/";
  path += std::string(260 - path.size(), 'n') + ".vxq";
  g_docFolder = "/shown/";
  EXPECT_FALSE(doc->OpenDocument(path));
  EXPECT_TRUE(BoxSaid("Path too long to open :\n" + path));
  EXPECT_EQ(g_docFolder, "/shown/");
}

// Play forward toggles: it is posted only to start a stopped scene.
TEST_F(DocumentTest, AutoplayStartsAStoppedSceneAndLeavesAPlayAlone) {
  CMainWnd mainWnd;
  const std::uint8_t savedMode = autoPlayMode;
  const struct {
    std::uint8_t autoPlay;
    std::int32_t playState;
    bool posted;
  } cases[] = {{1, 0, true}, {1, 1, false}, {1, -1, false}, {0, 0, false}};
  TakeCommands(&mainWnd);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "autoPlayMode " << int(c.autoPlay) << ", play state " << c.playState);
    autoPlayMode = c.autoPlay;
    g_playState = c.playState;
    ASSERT_NE(doc->AttachNewScene(), nullptr);
    EXPECT_EQ(TakeCommands(&mainWnd), c.posted ? std::vector<WPARAM>{205} : std::vector<WPARAM>{});
  }
  autoPlayMode = savedMode;
  g_playState = 0;
}

// A desk removed, or replaced by a new empty one, goes only after the port drawing it.
TEST_F(DocumentTest, DesksGoAfterTheirPorts) {
  ASSERT_NE(doc->AttachNewScene(), nullptr);
  EXPECT_EQ(doc->NewDesk(0, 16), 1);
  EXPECT_EQ(doc->portsFinished, 1);
  EXPECT_EQ(doc->currentDesk, 0);
  EXPECT_FALSE(DeskHoldsScene(doc->GetCurrentDesk()));
  ASSERT_NE(doc->AttachNewScene(), nullptr);
  doc->RemoveDesk(0);
  EXPECT_EQ(doc->currentDesk, -1);
  EXPECT_EQ(doc->Port(0), nullptr);
  ASSERT_NE(doc->AttachNewScene(), nullptr);
  doc->RemoveAllDesks();
  EXPECT_EQ(doc->Port(0), nullptr);
  EXPECT_TRUE(doc->desks.empty());
}

}  // namespace
