// The plug-in's message box and its private work folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "authoring/my_message_box.h"
#include "authoring/path_functions.h"
#include "bus/bus_fixture.h"
#include "platform/program_paths.h"

namespace {

class MyMessageBoxTest : public BusFixture {
 protected:
  ~MyMessageBoxTest() override { SetDialogTranslator(nullptr); }
};

TEST_F(MyMessageBoxTest, StatusTypesShowAPlainBoxAndComeBack) {
  EXPECT_EQ(MyMessageBox(BUS_E_PATH, "ERROR", "Can't find file %s", "a.jpg"), BUS_E_PATH);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Can't find file a.jpg");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(MyMessageBox(kBoxOkCancel, "WARNING", "%s", "go?"), IDOK);
  EXPECT_EQ(boxes[1].flags, unsigned(MB_OKCANCEL));
  // A failure status shows the warning icon (which ends a batch run with status 1) also
  // under a caption that does not name an error; a question or an information does not.
  EXPECT_EQ(MyMessageBox(BUS_E_WRITE, "WARNING", "Can't make file %s", "x.vxq"), BUS_E_WRITE);
  EXPECT_EQ(boxes[2].flags, MB_OK | MB_ICONWARNING);
  MyMessageBox(kBoxOk, "Object Info", "%s", "36 images");
  EXPECT_EQ(boxes[3].flags, MB_OK);
  // An empty text shows nothing.
  EXPECT_EQ(MyMessageBox(kBoxYesNo, "Error", "%s", ""), 0);
  EXPECT_EQ(MyMessageBox(BUS_E_READ, "Error", "%s", ""), BUS_E_READ);
  EXPECT_EQ(boxes.size(), 4u);
  EXPECT_NE(trace().find("Can't find file a.jpg\n"), std::string::npos);
}

TEST_F(MyMessageBoxTest, ATranslationIsUsedOnlyWithTheSameConversions) {
  SetDialogTranslator([](const std::string& prefix, const std::string& text) -> std::string {
    if (prefix != "DIALOG.WARNING") return "";
    if (text == "File %s of %d") return "Datei %s von %d";
    if (text == "Size %d") return "Grösse %s";  // would read an int as a text
    return "";
  });
  MyMessageBox(kBoxOk, "WARNING", "File %s of %d", "a", 3);
  MyMessageBox(kBoxOk, "WARNING", "Size %d", 7);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Datei a von 3");
  EXPECT_EQ(boxes[1].text, "Size 7");
  const struct {
    const char* original;
    const char* translated;
    bool match;
  } cases[] = {{"%d%%", "%5d %%", true}, {"%s %d", "%d %s", false}, {"%ld", "%d", false},
               {"%d", "%*d", false},     {"%s", "%s %n", false}};
  for (const auto& c : cases) EXPECT_EQ(FormatConversionsMatch(c.original, c.translated), c.match) << c.translated;
}

TEST(WorkFolder, IsPrivatePerInstanceAndNeverAPlantedLink) {
  ScopedTestHome home("WorkFolderTest");
  ClearWorkFolder();
  const std::string folder = GetWorkFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.find("WorkFolderTest-" + std::to_string(getpid()) + "/"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  WriteBytes(folder + "x.jpg", "x");
  ClearWorkFolder();
  EXPECT_FALSE(std::filesystem::exists(folder));

  // A link planted at its name is not followed, used or emptied.
  const std::string target = home.Root() + "/elsewhere";
  std::filesystem::create_directory(target);
  WriteBytes(target + "/keep.txt", "x");
  std::filesystem::create_directory_symlink(target, folder.substr(0, folder.size() - 1));
  EXPECT_EQ(GetWorkFolder(), "");
  ClearWorkFolder();
  EXPECT_TRUE(std::filesystem::exists(target + "/keep.txt"));
  std::filesystem::remove(folder.substr(0, folder.size() - 1));
}

}  // namespace
