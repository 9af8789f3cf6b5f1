/*
 * Tests path helpers that treat slash and backslash alike on every platform: splitting a path into
 * parts, recognising rooted paths, and keeping a relative path inside a folder. They are checked
 * on text alone, without creating files.
 */
#include "platform/path_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct SplitCase {
  std::string_view path, folder, name, extension;
};

}  // namespace

TEST(PathNames, SplitTakesTheExtensionFromTheFileNameOnly) {
  // The folder keeps its closing separator and the extension its dot. Only the last dot after the
  // last separator counts, so "scenes.old/house" has no extension.
  const SplitCase cases[] = {
      {"house.vxq", "", "house", ".vxq"},
      {"scenes/house", "scenes/", "house", ""},
      {"scenes.old/house", "scenes.old/", "house", ""},
      {"maps\\wall.small.jpg", "maps\\", "wall.small", ".jpg"},
      {"a/b\\c.tga", "a/b\\", "c", ".tga"},
      {"scenes/", "scenes/", "", ""},
      {".hidden", "", "", ".hidden"},
      {"", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    const PathNameParts parts = SplitPathName(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(PathNames, RootedPathsStartAtASeparatorOrADrive) {
  EXPECT_TRUE(IsRootedPath("/etc/passwd"));
  EXPECT_TRUE(IsRootedPath("\\windows"));
  // A drive letter is enough, even with no separator after the colon.
  EXPECT_TRUE(IsRootedPath("C:boot.ini"));
  EXPECT_TRUE(IsRootedPath("c:\\maps"));
  EXPECT_FALSE(IsRootedPath("maps/wall.jpg"));
  EXPECT_FALSE(IsRootedPath("../wall.jpg"));
  EXPECT_FALSE(IsRootedPath(""));
}

TEST(PathNames, PathInsideFolderRefusesRootsAndWaysOut) {
  // An empty `inside` means the path is refused. Accepted paths come back with forward slashes,
  // and "..b" is an ordinary name because only a whole ".." part climbs.
  const struct {
    std::string_view path, inside;
  } cases[] = {
      {"Main.hlp", "Main.hlp"},     {"help\\Main.hlp", "help/Main.hlp"}, {"a/..b/c", "a/..b/c"},
      {"../Main.hlp", ""},          {"help/../../x", ""},                {"help\\..\\..\\x", ""},
      {"..", ""},                   {"/etc/passwd", ""},                 {"C:\\Main.hlp", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathInsideFolder(std::string(c.path)), c.inside) << c.path;
}
