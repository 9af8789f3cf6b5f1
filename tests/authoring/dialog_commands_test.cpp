// Commands that ask the user: the file prompt of the saving and opening commands (the
// image chooser), answered through the layer's file-dialog seam (where it starts, what
// it offers, what it keeps), and the options dialog, which without a display refuses
// at once.
#include <filesystem>

#include "authoring/image_chooser.h"
#include "authoring_fixture.h"
#include "common/file_bytes.h"
#include "platform/message_box.h"
#include "platform/program_paths.h"
#include "common/scoped_env.h"
#include "ui/common_dialogs.h"
#include "ui/display.h"

namespace {

// Plays the user at the file prompt: SetUp installs an answerer that records each request and
// either answers with answerPath or returns a default answer, which the commands take as a cancel.
// A test sets answerPath, calls MyPromptFile itself or posts a button command and delivers it,
// then checks the request along with the messages, files and profile entries that follow. Requests
// pile up across prompts, so a test that prompts repeatedly clears them or counts them together.
// The final tests cover the cases where no dialog may appear: a batch run and a missing display.
class FilePromptTest : public AuthoringTest {
 protected:
  void SetUp() override {
    stream = &LinkStream();
    // The callback holds this fixture's address, so TearDown has to put the previous answerer back
    // before the fixture goes.
    previous_ = SetCommonDialogAnswerer([this](const CommonDialogRequest& request) {
      requests.push_back(request);
      CommonDialogAnswer answer;
      if (!answerPath.empty()) {
        answer.result = IDOK;
        answer.paths = {answerPath};
        answer.filterIndex = answerFilter ? answerFilter : request.filterIndex;
      }
      return answer;
    });
  }
  void TearDown() override {
    SetCommonDialogAnswerer(previous_);
  }

  CVXQmain* stream = nullptr;
  std::vector<CommonDialogRequest> requests;
  std::string answerPath;  // empty: the user cancels
  int answerFilter = 0;    // 0: the filter the dialog offered first

 private:
  CommonDialogAnswerer previous_;
};

TEST_F(FilePromptTest, SavingAnObjectOffersTheFourFormsAndKeepsWhereTheUserSaved) {
  g_settings.saveFormat = 1;
  // The folder must be absent at the start, or the directory check after the prompt would not show
  // that the prompt created it.
  ASSERT_FALSE(std::filesystem::exists(ProgramFolder() + "Project"));
  // Pictures name the object after their folder; a fresh profile starts in "Project".
  std::string path = "/photos/teapot/tp01.jpg";
  answerPath = At("pot");
  // Filter positions count from 1, so 3 is the *.jpg entry. It differs from the 2 offered for the
  // output format, so the .jpg added to "pot" below can only come from the user's choice.
  answerFilter = 3;  // the JPEG form
  ASSERT_EQ(stream->MyPromptFile(path, "", ".vxq", 0), 1);
  ASSERT_EQ(requests.size(), 1u);
  // Refers into the vector, so it is good only until requests changes; its checks all come before
  // the loop below clears the list.
  const CommonDialogRequest& save = requests[0];
  EXPECT_EQ(save.kind, CommonDialogKind::FileSave);
  EXPECT_EQ(save.templateId, CDlgImage::kTemplate) << "the image chooser";
  EXPECT_EQ(save.title, "Save");
  EXPECT_EQ(save.filter,
            " VXQ File Format  (*.vxq)|*.vxq| QTVR File Format (*.mov)|*.mov|"
            " JPEG File Format (*.jpg)|*.jpg| AVI  File Format (*.avi)|*.avi||");
  EXPECT_EQ(save.filterIndex, 2);  // the output format's form
  EXPECT_EQ(save.fileName, "teapot.mov");
  EXPECT_EQ(save.folder, ProgramFolder() + "Project/");
  EXPECT_TRUE(std::filesystem::is_directory(ProgramFolder() + "Project"));
  // A name without extension takes the chosen form's, and is kept for that extension.
  EXPECT_EQ(path, At("pot.jpg"));
  EXPECT_EQ(ProfileGetString("Settings", "Path.jpg"), At("pot.jpg"));
  EXPECT_EQ(ProfileGetInt("Settings", "DlgViewMode", -1), FILE_VIEW_LIST) << "the view mode is kept";

  // An open starts from the kept path of its extension; a save from an object path
  // starts there instead.
  ProfileWriteString("Settings", "Path.vxp", At("shelf.vxp"));
  struct Case {
    const char* given;
    const char* filterName;
    const char* ext;
    int open;
    std::string folder;
    const char* fileName;
    const char* filter;
  };
  // Row one opens, so the kept shelf.vxp wins over the given picture. Row two saves from a path of
  // another object type, which supplies folder and name: old.vxq becomes old.vxp. Row three's path
  // already has the wanted extension, and the kept path wins again.
  const Case cases[] = {
      {"/photos/cup#3.jpg", "Project Files", ".vxp", 1, root + "/", "shelf.vxp", "Project Files (*.vxp)|*.vxp||"},
      {"/elsewhere/old.vxq", "Project Files", ".vxp", 0, "/elsewhere/", "old.vxp", "Project Files (*.vxp)|*.vxp||"},
      {"/elsewhere/old.vxp", "Project Files", ".vxp", 0, root + "/", "shelf.vxp", "Project Files (*.vxp)|*.vxp||"},
  };
  for (const Case& c : cases) {
    requests.clear();
    // Cancelling also leaves the kept Path.vxp alone, so each row starts from the same shelf.vxp.
    answerPath.clear();
    std::string given = c.given;
    EXPECT_EQ(stream->MyPromptFile(given, c.filterName, c.ext, c.open), 0) << c.given;
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, c.open ? CommonDialogKind::FileOpen : CommonDialogKind::FileSave) << c.given;
    EXPECT_EQ(requests[0].folder, c.folder) << c.given;
    EXPECT_EQ(requests[0].fileName, c.fileName) << c.given;
    EXPECT_EQ(requests[0].filter, c.filter) << c.given;
    EXPECT_EQ(given, c.given) << "a cancelled prompt changes nothing";
  }
}

TEST_F(FilePromptTest, OpeningCommandsLoadTheChosenFileAndCancelLoadsNothing) {
  // A project naming its photo, which exists.
  MakePhoto(At("car1.jpg"), 64, 48, 0);
  // Cutting off root and its separator leaves car1.jpg, 8 characters; the length written before it
  // is 9, one more.
  WriteBytes(At("car.vxp"), Bytes8().str("MAPNAME").i32(9).str(At("car1.jpg").substr(root.size() + 1)).text);
  // car.vxq is never written to disk, yet its FILE.LOAD is still expected; the project has to
  // exist and find its photo, as the next test shows from the other side.
  const struct {
    int command;
    const char* chosen;
    const char* filter;
  } cases[] = {
      {33002, "car.vxq", "Vorlex Files (*.vxq)|*.vxq||"},
      {33003, "car.vxp", "Project Files (*.vxp)|*.vxp||"},
  };
  for (const auto& c : cases) {
    requests.clear();
    answerPath.clear();
    Post(":MAIN.BUTTON", Bytes8().i32(c.command).text);
    Deliver();
    ASSERT_EQ(requests.size(), 1u) << c.command;
    EXPECT_EQ(requests[0].kind, CommonDialogKind::FileOpen);
    EXPECT_EQ(requests[0].filter, c.filter);
    EXPECT_TRUE(Seen("FILE.LOAD").empty()) << "cancelled";

    answerPath = At(c.chosen);
    Post(":MAIN.BUTTON", Bytes8().i32(c.command).text);
    Deliver();
    ASSERT_EQ(Seen("FILE.LOAD").size(), 1u) << c.command;
    EXPECT_EQ(Seen("FILE.LOAD")[0], Bytes8().str(At(c.chosen)).text);
    EXPECT_EQ(stream->currentFile, At(c.chosen));
    // Without this the next command's "cancelled" check would still find the FILE.LOAD of this
    // one.
    program->received.clear();
  }
}

TEST_F(FilePromptTest, AProjectWhosePhotosAreGoneIsNotOpened) {
  std::vector<std::string> boxes;
  const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    boxes.push_back(box.caption + ": " + box.text);
    return IDOK;
  });
  WriteBytes(At("old.vxp"), Bytes8().str("MAPNAME").i32(9).str("gone.jpg").text);
  answerPath = At("old.vxp");
  Post(":MAIN.BUTTON", Bytes8().i32(33003).text);
  Deliver();
  // Put back before the checks, because the handler writes to the local boxes.
  SetMessageBoxHandler(previous);
  EXPECT_TRUE(Seen("FILE.LOAD").empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"Error:     Error loading project. Can't find attached images!   "});
}

TEST_F(FilePromptTest, SaveButtonsWriteWhereThePromptPointsAndNowhereWhenCancelled) {
  for (int i = 0; i < 3; ++i) MakePhoto(At("jug" + std::to_string(i + 1) + ".jpg"), 160, 120, i);
  // No file has this name: it stands for the series of three that begins with jug1.jpg, hence the
  // three images below.
  Post(":MAIN.FILE.LOAD", Bytes8().str(At("jug1#3.jpg")).text);
  ASSERT_TRUE(RunUntil([&] { return !tables.empty(); })) << trace();
  Deliver();
  ASSERT_EQ(stream->images.size(), 3u);
  g_settings.saveHtml = 0;

  // 33011 saves the project and 33010 the object, as the files written further down show.
  Post(":MAIN.BUTTON", Bytes8().i32(33011).text);  // cancelled
  Post(":MAIN.BUTTON", Bytes8().i32(33010).text);
  Deliver();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].fileName, std::string(std::filesystem::path(root).filename()) + ".vxp");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 3) << "only the photos";

  answerPath = At("jug.vxp");
  Post(":MAIN.BUTTON", Bytes8().i32(33011).text);
  Deliver();
  EXPECT_FALSE(ReadRecords(ReadBytes(At("jug.vxp"))).empty());

  answerPath = At("jug.vxq");
  Post(":MAIN.BUTTON", Bytes8().i32(33010).text);
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(At("jug.vxq")); }));
  std::string listing;
  ASSERT_EQ(RunCommand("unzip -Z1 " + Quote(At("jug.vxq")), &listing), 0) << listing;
  // The three photos end up in a single picture named after the object, followed by the records.
  EXPECT_EQ(listing, "jug.jpg\nmain.xql\n");
  EXPECT_EQ(ProfileGetString("Settings", "Path.vxq"), At("jug.vxq"));
}

TEST_F(FilePromptTest, ABatchRunNeverPrompts) {
  g_vorlex.batch = 1;
  std::string path = At("a.vxq");
  // A cancelled prompt returns 0 as well, so only the empty request list proves that nobody was
  // asked.
  EXPECT_EQ(stream->MyPromptFile(path, "", ".vxq", 0), 0);
  EXPECT_TRUE(requests.empty());
}

TEST_F(FilePromptTest, WithoutADisplayTheOptionsDialogRefusesAtOnceAndNothingIsSaved) {
  ScopedEnv display("DISPLAY", nullptr);
  ProfileWriteInt("Settings", "JpegQuality", 60);
  // Memory says 90 and the profile 60. Finding 60 in both afterwards shows that OnOptions loads
  // the settings before it refuses and does not write the 90 back. On the second pass memory
  // already holds 60.
  g_settings.jpegQuality = 90;  // changed since the last save, not by the dialog
  for (int batch : {0, 1}) {
    g_vorlex.batch = batch;
    EXPECT_EQ(stream->OnOptions(), BUS_E_EMPTY);
    EXPECT_EQ(g_settings.jpegQuality, 60) << "the settings were loaded";
    EXPECT_EQ(ProfileGetInt("Settings", "JpegQuality", 0), 60);
  }
  EXPECT_NE(trace().find("OnOptions: the options dialog could not be shown"), std::string::npos) << trace();
  EXPECT_NE(trace().find("OnOptions: no dialog in a batch run"), std::string::npos);
  EXPECT_FALSE(GuiStarted());
}

}  // namespace
