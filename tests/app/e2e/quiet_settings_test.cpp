// The settings every end-to-end run starts with, read by the program's own reader: each
// bar and the menu hidden, automatic play off, the test client registered, and nothing
// else changed.
#include <gtest/gtest.h>

#include <cstring>

#include "base/settings.h"
#include "common/file_bytes.h"
#include "common/running_program.h"
#include "common/temp_folder.h"
#include "settings/settings_reader.h"

namespace {

TEST(QuietWindowSettings, HideTheBarsStopPlayAndRegisterTheClient) {
  TempFolder folder("e2e-settings-");
  const std::string file = folder.Path() + "/VXQVorlex.ini";
  WriteBytes(file, kQuietWindowSettings);
  const std::size_t clients = g_clients.size();
  ASSERT_EQ(ReadSettingsFile(file.c_str(), nullptr, SettingsSource::kProgram, nullptr), 1);
  for (const uint8_t* setting : {&barMain, &barPlay, &barStat, &barFram, &barMenu, &autoPlayMode}) {
    EXPECT_EQ(*setting, 0) << "setting " << (setting - &barMain);
  }
  EXPECT_EQ(mouseVisib, 1);
  EXPECT_EQ(fullscreenMode, 0);
  EXPECT_EQ(splitScr, 0);
  ASSERT_EQ(g_clients.size(), clients + 1);
  EXPECT_STREQ(g_clients.back().streamName, "E2E");
  EXPECT_STREQ(g_clients.back().libraryFile, "e2e_client.dlf");
}

}  // namespace
