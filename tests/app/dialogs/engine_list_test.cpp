// The render engines beside the program as the engine dialog lists them, and the
// choices that are clear without asking the user: those never make a window, so they
// run without a display.
#include "app/dialogs/render_engine_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/dialogs/render_engine_dlg.h"
#include "dialogs_fixture.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace {

using EngineListTest = DialogsFixture;

std::vector<std::string> Titles(const std::vector<RenderEngineRecord>& engines) {
  std::vector<std::string> titles;
  for (const RenderEngineRecord& engine : engines) titles.push_back(engine.title);
  return titles;
}

TEST_F(EngineListTest, ListsUsableEnginesOfVersionFiveOnByNameAndSkipsTheRest) {
  const std::string current = std::filesystem::current_path();
  const std::string five = PutEngine("0500", "Beta.dlr");
  const std::string eighteen = PutEngine("0512", "alpha.DLR");
  PutEngine("0400", "Old.dlr");
  PutEngine("nodesc", "NoDesc.dlr");
  PutEngine("noexport", "NoExport.dlr");
  PutEngine("0500", "Gamma.so");  // not a render plug-in by name
  WriteBytes(home.ProgramFolder() + "Broken.dlr", "not a library");
  std::filesystem::create_directory(home.ProgramFolder() + "Folder.dlr");

  const std::vector<RenderEngineRecord> engines = FindRenderEngines(home.ProgramFolder());
  ASSERT_EQ(Titles(engines), (std::vector<std::string>{"alpha", "Beta"}));
  // The texts were copied before each library was freed again.
  EXPECT_EQ(engines[0].file, eighteen);
  EXPECT_EQ(engines[0].description, "Test Engine 0512");
  EXPECT_EQ(engines[0].version, "5 . 18");
  EXPECT_EQ(engines[1].file, five);
  EXPECT_EQ(engines[1].description, "Test Engine 0500");
  EXPECT_EQ(engines[1].version, "5 . 0");
  EXPECT_EQ(std::filesystem::current_path(), current);
  EXPECT_TRUE(FindRenderEngines(home.ProgramFolder() + "missing/").empty());
}

TEST_F(EngineListTest, EveryUsableEngineIsListedHoweverManyThereAre) {
  std::vector<std::string> expected;
  for (int i = 0; i < 24; ++i) {
    const std::string title = "Engine" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    PutEngine(i % 2 ? "0512" : "0500", title + ".dlr");
    expected.push_back(title);
  }
  EXPECT_EQ(Titles(FindRenderEngines(home.ProgramFolder())), expected);
}

TEST(RenderVersionText, ShowsTheHighAndTheLowByteInDecimal) {
  EXPECT_EQ(RenderVersionText(0x0512), "5 . 18");
  EXPECT_EQ(RenderVersionText(0x0500), "5 . 0");
  EXPECT_EQ(RenderVersionText(0xFFFF), "255 . 255");
}

TEST(PreselectRenderEngine, TakesTheStoredFileElseTheLastWithItsBaseNameElseTheFirst) {
  const std::vector<RenderEngineRecord> engines = {
      {"VXQrend", "/opt/a/VXQrend.dlr", "", ""},
      {"Soft", "/opt/a/Soft.dlr", "", ""},
      {"VXQrend2", "/opt/a/VXQrend2.dlr", "", ""},
  };
  const struct {
    const char* stored;
    int index;
    bool exact;
  } cases[] = {
      {"/opt/a/VXQrend.dlr", 0, true},
      {"/opt/a/Soft.dlr", 1, true},
      {"/old/place/VXQrend.dlr", 2, false},  // the last file holding "VXQrend"
      {"C:\\Old\\Soft.DLR", 1, false},
      {"/opt/a/Unknown.dlr", 0, false},
      {"/OPT/A/SOFT.DLR", 0, false},  // files are told apart exactly
  };
  for (const auto& c : cases) {
    bool exact = true;
    EXPECT_EQ(PreselectRenderEngine(engines, c.stored, &exact), c.index) << c.stored;
    EXPECT_EQ(exact, c.exact) << c.stored;
  }
  bool exact = true;
  EXPECT_EQ(PreselectRenderEngine({}, "/opt/a/Soft.dlr", &exact), -1);
  EXPECT_FALSE(exact);
}

// Without a display a dialog that would have to ask cannot show (-1); these choices
// never ask.
TEST_F(EngineListTest, AClearChoiceEndsWithOkAndNoEngineWithCancelWithoutAWindow) {
  {
    CRenderEngineDlg none("", 0);
    EXPECT_EQ(none.DoModal(), IDCANCEL);
  }
  const std::string five = PutEngine("0500", "VXQrend.dlr");
  PutEngine("0400", "Legacy.dlr");
  {
    // The only listed engine: chosen even when the user was to be asked in general.
    CRenderEngineDlg only("", 0);
    EXPECT_EQ(only.DoModal(), IDOK);
    EXPECT_EQ(only.title, "VXQrend");
    EXPECT_EQ(only.file, five);
    EXPECT_EQ(only.description, "Test Engine 0500");
    EXPECT_EQ(only.version, "5 . 0");
  }
  const std::string eighteen = PutEngine("0512", "Soft.dlr");
  ASSERT_TRUE(ProfileWriteString("Settings", "RenderEngine", eighteen));
  {
    // The remembered file is listed: taken without asking.
    CRenderEngineDlg stored("", 0);
    EXPECT_EQ(stored.DoModal(), IDOK);
    EXPECT_EQ(stored.storedFile, eighteen);
    EXPECT_EQ(stored.file, eighteen);
    EXPECT_EQ(stored.version, "5 . 18");
  }
}

TEST_F(EngineListTest, StartUpRemembersTheEngineItTook) {
  std::string title = "unchanged", file = "unchanged";
  EXPECT_FALSE(ChooseStartupRenderEngine(title, file));
  EXPECT_EQ(file, "unchanged");
  EXPECT_EQ(ProfileGetString("Settings", "RenderEngine", "none"), "none");

  ASSERT_TRUE(ProfileWriteString("Settings", "RenderEngine", "/elsewhere/VXQrend.dlr"));
  const std::string path = PutEngine("0512", "VXQrend.dlr");
  ASSERT_TRUE(ChooseStartupRenderEngine(title, file));
  EXPECT_EQ(title, "VXQrend");
  EXPECT_EQ(file, path);
  EXPECT_EQ(ProfileGetString("Settings", "RenderEngine"), path);
}

}  // namespace
