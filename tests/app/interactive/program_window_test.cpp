// The real program started without arguments on the test's display, in a private program
// folder and profile: its main window comes up where the profile puts it, and a plug-in's
// ":MAIN.EXIT" ends the run with status 0 after the window saved its place and bars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/file_bytes.h"
#include "program/program_runner.h"

namespace {

// Starts the program in the background, waits for its main window (titled "... -
// VXQVorlex"), writes the window's geometry into "geometry.txt", asks for the end and
// waits for it; the shell's status is the program's.
constexpr char kWatcher[] =
    "\"$@\" & program=$!\n"
    "window=$(timeout 30 xdotool search --sync --onlyvisible --pid $program --name ' - VXQVorlex$' | head -n 1)\n"
    "[ -n \"$window\" ] && xdotool getwindowgeometry --shell \"$window\" > geometry.txt\n"
    "touch exit.request\n"
    "wait $program\n";

// Waits for the program's box (captioned "VXQVorlex"), notes it in "box.txt" and answers
// it with Enter; the shell's status is the program's.
constexpr char kBoxAnswerer[] =
    "\"$@\" & program=$!\n"
    "box=$(timeout 30 xdotool search --sync --onlyvisible --pid $program --name '^VXQVorlex$' | head -n 1)\n"
    "[ -n \"$box\" ] && echo shown > box.txt && xdotool mousemove --window \"$box\" 20 20 key Return\n"
    "wait $program\n";

// The program, its window part with the translator and the layers it links, its resources and `extra` files.
std::vector<std::string> WindowProgramFiles(const std::vector<std::string>& extra) {
  const std::string resources = VXQ_RESOURCE_DIR;
  std::vector<std::string> files = {VXQ_WINDOW_PART_FILE,
                                    VXQ_TRANSLATOR_FILE,
                                    VXQ_UI_FILE,
                                    VXQ_GFX_FILE,
                                    resources + "/VXQVorlex.xrc",
                                    resources + "/VXQVorlex.main_bar.xpm",
                                    resources + "/VXQVorlex.play_bar.xpm",
                                    resources + "/VXQVorlex.frame_bar.xpm",
                                    resources + "/VXQVorlex.dialogs.xrc",
                                    resources + "/VXQVorlex.dialogs.159.xpm"};
  files.insert(files.end(), extra.begin(), extra.end());
  return files;
}

const char* TestDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display ? display : nullptr;
}

TEST(ProgramWindowTest, MainWindowComesUpWhereTheProfileSaysAndMainExitEndsTheRun) {
  const char* display = TestDisplay();
  if (!display) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
  ProgramFolder folder(WindowProgramFiles({VXQ_STILL_ENGINE, VXQ_EXIT_PLUGIN}), "client = Exit, exit_request.dlf\n");
  WriteBytes(folder.ProfileFile(), "[Window]\nLeft=100\nTop=80\nRight=900\nBottom=680\n");
  folder.launcher = {"/bin/sh", "-c", kWatcher, "sh"};

  const ProgramRun run = folder.Run({}, display, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.err;

  const std::vector<std::string> geometry = Lines(ReadBytes(folder.Work() + "geometry.txt"));
  EXPECT_NE(std::find(geometry.begin(), geometry.end(), "WIDTH=800"), geometry.end()) << testing::PrintToString(geometry);
  EXPECT_NE(std::find(geometry.begin(), geometry.end(), "HEIGHT=600"), geometry.end()) << testing::PrintToString(geometry);

  // Start-up told the plug-ins of the windows and the view's size.
  const std::vector<std::string> bus = Lines(ReadBytes(folder.Work() + "bus.log"));
  for (const char* path : {"MAIN.WINDOW.MAIN", "MAIN.WINDOW.VIEW", "MAIN.WINDOW.TOOLBAR", "MAIN.SCREEN.SIZE",
                           "MAIN.EXIT"}) {
    EXPECT_NE(std::find(bus.begin(), bus.end(), path), bus.end()) << path;
  }

  const std::string profile = ReadBytes(folder.ProfileFile());
  EXPECT_NE(profile.find("[Window]"), std::string::npos) << profile;
  EXPECT_NE(profile.find("Right=900"), std::string::npos) << profile;
  EXPECT_NE(profile.find("[Bars\\"), std::string::npos) << profile;
}

TEST(ProgramWindowTest, WithoutARenderEngineTheBoxSaysSoAndTheRunFails) {
  const char* display = TestDisplay();
  if (!display) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
  ProgramFolder folder(WindowProgramFiles({}), "");
  folder.launcher = {"/bin/sh", "-c", kBoxAnswerer, "sh"};
  const ProgramRun run = folder.Run({}, display, std::chrono::seconds(60));
  EXPECT_EQ(ReadBytes(folder.Work() + "box.txt"), "shown\n");
  EXPECT_EQ(run.status, 1) << run.err;
}

}  // namespace
