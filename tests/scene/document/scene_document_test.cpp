// The scene document over the render tests' scenes: a scene archive through the FILE
// stream (with a settings file beside it giving a view layout) and a binary 3D file. The
// document sets the scene's folder and file name and the view layouts while it lives and
// clears them when it goes; it refuses to draw what it has not set up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_folder.h"
#include "scene/document/scene_document.h"
#include "scene/table/doc_paths.h"
#include "scene/table/view_layouts.h"

namespace {

struct SceneCase {
  const char* file;
  const char* folderInside;  // what g_docFolder holds after the folder's path
  std::size_t viewItems;     // layouts after the load
};

TEST(SceneDocument, OwnsTheSceneGlobalsWhileItLives) {
  const SceneCase cases[] = {
      {"judge.vxq", "/judge.vxq/", 1},  // an archive opens its members below its own path
      {"spot.3d", "/", 0},
  };
  TempFolder folder("scene_document");
  std::ofstream(folder.Path() + "/judge.ini") << "window = 0, 0, 320, 240\n";
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.Path() + "/" + c.file;
    std::filesystem::copy_file(std::string(VXQ_RENDER_DATA) + "/" + c.file, path);
    g_viewItems.emplace_back();  // a layout of an earlier scene
    {
      SceneDocument document;
      std::string error;
      ASSERT_TRUE(document.Load(path, error)) << error;
      ASSERT_NE(document.Table(), nullptr);
      EXPECT_EQ(g_docFolder, folder.Path() + c.folderInside);
      EXPECT_EQ(g_docFileName, c.file);
      EXPECT_EQ(g_viewItems.size(), c.viewItems);
    }
    EXPECT_TRUE(g_viewItems.empty());
    EXPECT_TRUE(g_docFolder.empty());
    EXPECT_TRUE(g_docFileName.empty());
  }
}

TEST(SceneDocument, RefusesWhatItCannotLoadOrHasNotSetUp) {
  for (const char* missing : {"no_such_scene.vxq", "no_such_scene.3d"}) {
    SceneDocument document;
    std::string error;
    EXPECT_FALSE(document.Load(missing, error)) << missing;
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_EQ(document.Table(), nullptr);
  }
  SceneDocument document;
  std::string error;
  EXPECT_FALSE(document.InitView(nullptr, error));
  EXPECT_EQ(error, "no scene is loaded");
  error.clear();
  EXPECT_FALSE(document.Frame(error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(document.Morph("M", "GOAL", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
