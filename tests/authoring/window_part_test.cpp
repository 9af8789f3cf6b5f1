// The plug-in's window part: loaded from beside the program the first time a window is
// needed; without it the window is cancelled, the plug-in carries on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "authoring/window_part.h"
#include "common/scoped_env.h"
#include "common/temp_folder.h"
#include "platform/program_paths.h"

TEST(WindowPartTest, LoadsFromTheProgramFolderOnFirstNeedAndIsCancelledWithoutIt) {
  const std::string previousProgram = ProgramPath();
  ScopedEnv noDisplay("DISPLAY", nullptr);
  UseLinkedWindows(nullptr);

  TempFolder empty("vxq-window-part-");
  SetProgramPathForTesting(empty.Path() + "/VXQVorlex");
  EXPECT_EQ(Windows(), nullptr);
  EXPECT_EQ(LoadedWindows(), nullptr);
  ChooserRequest request;
  request.fileName = "shot_01.jpg";
  EXPECT_EQ(RunImageChooser(request).result, IDCANCEL);

  SetProgramPathForTesting(std::filesystem::path(VXQ_AUTHORING_DLF).parent_path().string() + "/VXQVorlex");
  AuthoringWindows* loaded = Windows();
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded, GetAuthoringWindows()) << "the part's own windows, not this test's linked copy";
  EXPECT_EQ(LoadedWindows(), loaded);
  EXPECT_EQ(Windows(), loaded);
  EXPECT_EQ(loaded->RunOptionsDialog(), -1) << "no display";

  UseLinkedWindows(GetAuthoringWindows());
  SetProgramPathForTesting(previousProgram);
}
