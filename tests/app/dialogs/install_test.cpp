// The installation: "cmake --install" of this build into a staging folder (DESTDIR)
// gives the program's folder, the program in bin, a desktop entry that opens .vxq
// files with the installed program, and the scene files' MIME type; the desktop's own
// tools accept both files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/file_bytes.h"
#include "common/temp_folder.h"

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

TEST(Install, GivesTheProgramADesktopEntryAndTheSceneFilesTheirType) {
  TempFolder stage("vxq-install-");
  const std::string prefix = "/opt/vxq test";
  ASSERT_EQ(RunQuietly("DESTDIR=" + Quote(stage.Path()) + " " + Quote(VXQ_CMAKE) + " --install " + Quote(VXQ_BUILD_DIR) +
                " --prefix " + Quote(prefix)),
            0);
  const std::string root = stage.Path() + prefix;

  // The program's folder as built, without the tests' plug-ins; the program in bin.
  for (const char* file : {"VXQVorlex", "VXQVorlex.ini", "VXQVorlex.dlf", "VXQrend.dlr", "libvxqui.so",
                           "VXQVorlex.dialogs.xrc", "VXQVorlex.dialogs.159.xpm", "VXQVorlex.dialogs.125.xpm",
                           "dino.avi"}) {
    EXPECT_TRUE(std::filesystem::exists(root + "/lib/VXQVorlex/" + file)) << file;
  }
  for (const auto& entry : std::filesystem::directory_iterator(root + "/lib/VXQVorlex")) {
    EXPECT_EQ(entry.path().filename().string().find("test"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(std::filesystem::read_symlink(root + "/bin/VXQVorlex"), "../lib/VXQVorlex/VXQVorlex");
  EXPECT_TRUE(std::filesystem::exists(root + "/bin/VXQVorlex"));

  const std::string entry = root + "/share/applications/VXQVorlex.desktop";
  EXPECT_EQ(RunQuietly("desktop-file-validate " + Quote(entry)), 0) << ReadBytes(entry);
  const std::string text = ReadBytes(entry);
  EXPECT_NE(text.find("\nExec=\"" + prefix + "/lib/VXQVorlex/VXQVorlex\" %f\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=application/x-vxq-scene;\n"), std::string::npos) << text;

  // The MIME database built from the installed type knows .vxq files by it.
  const std::string mime = root + "/share/mime";
  ASSERT_EQ(RunQuietly("xmllint --noout " + Quote(mime + "/packages/vxqvorlex-scene.xml")), 0);
  ASSERT_EQ(RunQuietly("update-mime-database " + Quote(mime)), 0);
  const std::string globs = ReadBytes(mime + "/globs2");
  EXPECT_NE(globs.find(":application/x-vxq-scene:*.vxq"), std::string::npos) << globs;
}

}  // namespace
