// Save As through the UI layer's dialog seam: new names, an existing file replaced only
// after a question, a name without extension saved as a scene archive whichever file type
// was chosen, long paths kept whole, a failed save reported with the old file kept; the
// saved file loads the same scene.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/document/document_fixture.h"
#include "app/scene_save_hooks.h"
#include "bus/vxq_manager.h"
#include "scene/document/scene_document.h"
#include "ui/common_dialogs.h"
#include "vxq/fixed_text.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SaveAsTest : public DocumentTest {
 protected:
  SaveAsTest() {
    RegisterSceneSaveHooks(bus_);
    scene = doc->AttachNewScene();
    previousAnswerer_ = SetCommonDialogAnswerer([this](const CommonDialogRequest& request) {
      requests.push_back(request);
      CommonDialogAnswer answer;
      answer.result = IDOK;
      answer.paths = {chosenPath};
      answer.filterIndex = chosenFilter;
      return answer;
    });
  }
  ~SaveAsTest() override {
    SetCommonDialogAnswerer(previousAnswerer_);
    UnregisterSceneSaveHooks();
  }

  // The user names `path` with file type `filter` (1 scene files, 2 all files).
  void SaveAs(const std::string& path, int filter) {
    chosenPath = path;
    chosenFilter = filter;
    doc->Command(ID_FILE_SAVE_AS);
  }

  // The scene archive at `path` loads through the FILE stream with the scene's nodes.
  void ExpectSameScene(const std::string& path) {
    SceneDocument loaded;
    std::string error;
    ASSERT_TRUE(loaded.Load(path, error)) << error;
    const auto nodesA = scene->Records<node>(scene->nodeEntry);
    const auto nodesB = loaded.Table()->Records<node>(loaded.Table()->nodeEntry);
    ASSERT_EQ(nodesA.size(), nodesB.size());
    for (std::size_t i = 0; i < nodesA.size(); ++i) EXPECT_EQ(FixedText(nodesA[i].name), FixedText(nodesB[i].name));
    EXPECT_EQ(scene->Records<CMtl>(scene->materialEntry).size(),
              loaded.Table()->Records<CMtl>(loaded.Table()->materialEntry).size());
  }

  CDskTbl* scene = nullptr;
  std::string chosenPath;
  int chosenFilter = 1;
  std::vector<CommonDialogRequest> requests;

 private:
  VXQManager bus_;
  CommonDialogAnswerer previousAnswerer_;
};

TEST_F(SaveAsTest, ANewNameWithoutExtensionIsSavedAsASceneArchive) {
  ASSERT_NE(scene, nullptr);
  // A folder deeper than 260 characters: the path is never cut.
  std::string deep = folder.Path();
  while (deep.size() < 400) deep += "/a-long-folder-name-of-forty-characters-x";
  std::filesystem::create_directories(deep);
  for (const auto& [name, filter] : {std::pair<std::string, int>{"scene", 1}, {"all-files", 2}}) {
    SCOPED_TRACE(name);
    SaveAs(deep + "/" + name, filter);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, CommonDialogKind::FileSave);
    // New names are allowed.
    EXPECT_EQ(requests.back().flags & OFN_FILEMUSTEXIST, 0u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(deep + "/" + name + ".*"));
    // The bus carries paths of at most 255 bytes: the saved file is loaded from a short one.
    const std::string shortPath = folder.Path() + "/" + name + ".vxq";
    std::filesystem::rename(deep + "/" + name + ".vxq", shortPath);
    ExpectSameScene(shortPath);
  }
  // The document keeps its own name.
  EXPECT_EQ(doc->GetPathName(), "");
}

TEST_F(SaveAsTest, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
  ASSERT_NE(scene, nullptr);
  const std::string path = folder.Path() + "/kept.vxq";
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    std::ofstream(path) << "old file";
    boxes.clear();
    boxAnswer = answer;
    SaveAs(path, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("already exists"), std::string::npos);
    if (answer == IDNO) {
      EXPECT_EQ(FileText(path), "old file");
    }
  }
  ExpectSameScene(path);
}

// Runs `work` bound by the files' modes: here, or, when the test runs as root (which
// writes into any folder), in a forked child that has become user nobody. True when
// `work` returned true.
bool RunBoundByFileModes(const std::function<bool()>& work) {
  if (geteuid() != 0) return work();
  const pid_t child = fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    _exit(work() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SaveAsTest, ASaveIntoAFolderThatCannotBeWrittenIsReportedAndTheOldFileKept) {
  ASSERT_NE(scene, nullptr);
  const std::string locked = folder.Path() + "/locked";
  std::filesystem::create_directories(locked);
  const std::string path = locked + "/scene.vxq";
  std::ofstream(path) << "old file";
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  boxAnswer = IDYES;
  EXPECT_TRUE(RunBoundByFileModes([&] {
    SaveAs(path, 1);
    return BoxSaid("Can't save file :\n" + path);
  }));
  chmod(locked.c_str(), 0700);
  EXPECT_EQ(FileText(path), "old file");
  EXPECT_EQ(std::filesystem::directory_iterator(locked)->path(), path);  // no file left beside it
}

}  // namespace
