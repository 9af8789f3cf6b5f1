// Reading whole settings files: file names, a real file with CR LF lines, the C locale for
// numbers, client and window lines.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bus/vxq_manager.h"
#include "common/file_bytes.h"
#include "platform/scoped_test_home.h"
#include "settings_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(VXQ_SETTINGS_TEST_DATA) + "/room.cfg";

class SettingsFile : public testing::Test {
 protected:
  // Settings and the trace are globals of the process, so a value left by one test would reach the
  // next. Both are reset on the way in as well as on the way out.
  void SetUp() override {
    ResetTraceForTesting();
    g_traceLevel = 1;
    RestoreDefaultSettings();
  }
  void TearDown() override {
    RestoreDefaultSettings();
    ResetTraceForTesting();
  }

  std::string folder() const { return home.ProgramFolder(); }
  void write(const std::string& name, const std::string& text) const {
    WriteBytes(folder() + name, text);
  }
  std::string trace() const {
    return ReadBytes(folder() + "trace_VXQTest.txt");
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the folder exists for
  // the whole test. Each test gets a new fixture object and with it a new home.
  ScopedTestHome home;
};

// The float values can be compared exactly because 2.5, 0.25 and 4 have exact binary forms. The
// size checks are ASSERTs because the indexing after them needs both entries; a failure there
// leaves only this helper, not the calling test.
void ExpectFixtureSettings() {
  EXPECT_EQ(fullscreenMode, 1);
  EXPECT_EQ(mouseSens, 2.5f);
  EXPECT_EQ(barMain, 0);
  EXPECT_EQ(scaleUnit, 0.25f);
  // 4.0 is also the default, so it shows that the line in the foreign section was not applied.
  EXPECT_EQ(inertia, 4.0f) << "set only in a foreign section";
  EXPECT_STREQ(dataFile, "room.dat");
  ASSERT_EQ(g_clients.size(), 2u);
  EXPECT_STREQ(g_clients[0].streamName, "Tracker");
  EXPECT_STREQ(g_clients[0].libraryFile, "tracker.dlf");
  EXPECT_STREQ(g_clients[1].streamName, "Viewer");
  EXPECT_STREQ(g_clients[1].libraryFile, "") << "start-up then uses the stream name";
  ASSERT_EQ(g_viewItems.size(), 2u);
  const CViewItem& left = g_viewItems[0];
  EXPECT_STREQ(left.name, "1");
  EXPECT_EQ(left.right, 320);
  EXPECT_EQ(left.bottom, 480);
  EXPECT_STREQ(left.camera, "FrontCamer") << "camera names are cut to 10 characters";
  EXPECT_EQ(left.cameraIndex, -1);
  EXPECT_EQ(left.mirror, 1);
  EXPECT_STREQ(g_viewItems[1].name, "2");
  EXPECT_EQ(g_viewItems[1].left, 320);
  EXPECT_EQ(g_viewItems[1].right, 640);
  EXPECT_STREQ(g_viewItems[1].camera, "");
}

TEST_F(SettingsFile, ReadsARealFileWithCrLfLines) {
  // Three items stand in the list before the read and the fixture expects two afterwards, so
  // window lines must replace the old list. Appending would give five.
  g_viewItems.resize(3);
  ASSERT_EQ(ReadSettingsFile(kFixture.c_str(), nullptr, SettingsSource::kProgram, nullptr), 1);
  ExpectFixtureSettings();
}

// Numbers are read in the C locale even when the user's locale writes 2,5.
TEST_F(SettingsFile, ReadsNumbersInTheCLocaleUnderAGermanLocale) {
  // LOCPATH must be set before setlocale, which looks there for the locale's files.
  ASSERT_EQ(setenv("LOCPATH", VXQ_SETTINGS_TEST_LOCPATH, 1), 0);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale made by the build";
  // Proves that the locale is in force: atof stops at the '.' and gives 2. Without this check the
  // test could pass under the C locale and show nothing.
  ASSERT_EQ(std::atof("2.5"), 2.0) << "the locale reads ',' as decimal point";
  const int read = ReadSettingsFile(kFixture.c_str(), nullptr, SettingsSource::kProgram, nullptr);
  // The locale and the variable are put back before the result is checked, because a failing
  // ASSERT_EQ returns at once and would leave them set for later tests.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  ASSERT_EQ(read, 1);
  ExpectFixtureSettings();
}

TEST_F(SettingsFile, OpensThePathWithTheGivenExtension) {
  struct Case {
    const char* path;
    const char* extension;
    const char* opened;
  };
  // A three-letter extension is replaced by the given one, but in "room.long" it counts as part of
  // the name and ".cfg" is added. With no extension given, a path keeps its own or gets ".ini". A
  // dot in a folder name is no extension.
  const Case cases[] = {
      {"scenes/room.vxq", "cfg", "scenes/room.cfg"},
      {"scenes/room.vxq", ".ini", "scenes/room.ini"},
      {"scenes/room", "cfg", "scenes/room.cfg"},
      {"scenes/room", nullptr, "scenes/room.ini"},
      {"scenes/room.cfg", nullptr, "scenes/room.cfg"},
      {"scenes/room.long", "cfg", "scenes/room.long.cfg"},
      {"my.scenes/room", "cfg", "my.scenes/room.cfg"},
      {"my.s/ab", nullptr, "my.s/ab.ini"},
  };
  for (const Case& c : cases) {
    write(c.opened, "activity = 5\n");
    // Cleared in each pass, so that the 5 can only come from this case's file.
    activity = 0;
    EXPECT_EQ(ReadSettingsFile((folder() + c.path).c_str(), c.extension, SettingsSource::kScene,
                               nullptr),
              1)
        << c.path;
    EXPECT_EQ(activity, 5) << c.path;
    // Several cases open the same name. Left in place, the "room.cfg" of the first case could
    // satisfy a later one.
    fs::remove(folder() + c.opened);
  }
}

TEST_F(SettingsFile, AMissingFileChangesNothing) {
  // The file must be opened before the old list is cleared; the two items would be lost otherwise.
  g_viewItems.resize(2);
  EXPECT_EQ(ReadSettingsFile((folder() + "none.vxq").c_str(), "cfg", SettingsSource::kScene,
                             nullptr),
            0);
  EXPECT_EQ(g_viewItems.size(), 2u);
}

TEST_F(SettingsFile, WindowLinesStopAtTheRenderersViewports) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "window = " + std::to_string(i) + ", 0, 640, 480\r\n";
  write("many.ini", text);
  ASSERT_EQ(ReadSettingsFile((folder() + "many").c_str(), nullptr, SettingsSource::kProgram,
                             nullptr),
            1);
  ASSERT_EQ(g_viewItems.size(), 15u) << "with the port's whole-port item 16 viewports";
  // Names count from 1 and the left edges written above count from 0, so the fifteenth line has
  // the name "15" and left edge 14. The remaining five lines are dropped and leave a note in the
  // trace.
  EXPECT_STREQ(g_viewItems[14].name, "15");
  EXPECT_EQ(g_viewItems[14].left, 14);
  EXPECT_NE(trace().find("window line ignored"), std::string::npos);
}

}  // namespace
