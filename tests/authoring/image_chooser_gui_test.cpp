// The image chooser on the plug-in's resources, worked as its user would through the
// layer's file chooser: pictures listed and previewed as they are selected, a single
// picture's series shown for confirmation, OK refused while nothing can be taken, and
// what the new-object, panorama and background commands post with the choice. Needs a
// display (label gui).
#include <wx/spinbutt.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "authoring/image_chooser.h"
#include "authoring/plugin_resources.h"
#include "authoring_fixture.h"
#include "common/file_bytes.h"
#include "platform/message_box.h"
#include "platform/program_paths.h"
#include "ui/display.h"
#include "ui/key_mapping.h"
#include "ui/resources.h"
#include "ui/scroll_messages.h"
#include "ui/slider_ctrl.h"

namespace {

// Works the real chooser window with a scripted user: the callback given to SetFileChooserUser
// runs while the chooser is open, selects, types and presses OK or cancel, and checks the window
// in between. Two tests build a CDlgImage and call DoModal themselves; the others start it through
// the stream's prompt or commands and then check posted messages and profile entries. SetUp
// supplies a series of three photos and one file that only looks like a picture, and collects
// message boxes in boxes. TearDown removes the scripted user and restores the box handler.
class ImageChooserTest : public AuthoringTest {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    ASSERT_TRUE(EnsureGui("image chooser test"));
    // The plug-in's resources lie beside the test program.
    SetProgramPathForTesting("");
    // Asked for while the program path is reset, so that the resources are found beside the test
    // program; the next line points the path into the test's own home, where they do not lie.
    ASSERT_NE(PluginResources(), nullptr);
    SetProgramPathForTesting(home.ProgramFolder() + "VXQTest");
    previousBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.caption + ": " + box.text);
      // Answers each box at once, so that no test waits for a person.
      return IDCANCEL;
    });
    const char* const kSeries[] = {"IMG_0007.jpg", "IMG_0008.jpg", "IMG_0010.jpg"};
    // Number 9 is left out on purpose: the series must still come to three files.
    for (int i = 0; i < 3; ++i) MakePhoto(At(kSeries[i]), 160, 120, i);
    // The extension gets it listed among the pictures, but the content cannot be read as one.
    WriteBytes(At("notes.jpg"), "no picture");
  }
  void TearDown() override {
    SetFileChooserUser({});
    SetMessageBoxHandler(previousBoxes_);
  }

  std::vector<std::string> Selected(const CFileDialog& chooser) const {
    std::vector<std::string> names;
    // Each call continues after the item passed in and a negative result ends the walk, so the
    // names come in list order, not in the order they were selected.
    for (int i = chooser.GetNextSelectedListItem(); i >= 0; i = chooser.GetNextSelectedListItem(i)) {
      names.push_back(chooser.GetListItemText(i));
    }
    return names;
  }
  static bool PreviewHasPicture(const CDlgImage& chooser) {
    const PreviewCanvas& canvas = chooser.Preview();
    for (const std::uint32_t pixel : canvas.pixels) {
      if (pixel != canvas.background) return true;
    }
    return false;
  }

  std::vector<std::string> boxes;

 private:
  MessageBoxHandler previousBoxes_;
};

TEST_F(ImageChooserTest, TheUserSeesThePicturesAndConfirmsTheSeriesOfASinglePicture) {
  // Declared before the chooser, so the resources are in force while it is built and are released
  // only after it is destroyed.
  ResourceScope scope(PluginResources());
  CDlgImage chooser(true, "", root + "/", OFN_ALLOWMULTISELECT, "", "Pick the photos", nullptr);
  // Only stored here; it runs inside DoModal below. A failing ASSERT in it leaves the callback
  // alone, and the test body carries on after DoModal.
  SetFileChooserUser([&](CFileDialog& user) {
    EXPECT_EQ(chooser.GetDlgItemText(1195), "Pick the photos");
    EXPECT_FALSE(chooser.PreviewShown());

    ASSERT_TRUE(user.UserSelect({"notes.jpg"}));
    EXPECT_TRUE(chooser.images.records.empty()) << "no picture";
    user.UserPressOK();
    ASSERT_TRUE(user.IsChooserOpen()) << "nothing to take";

    ASSERT_TRUE(user.UserSelect({"IMG_0007.jpg"}));
    ASSERT_EQ(chooser.images.records.size(), 1u);
    EXPECT_TRUE(chooser.PreviewShown());
    EXPECT_TRUE(PreviewHasPicture(chooser));
    EXPECT_EQ(chooser.InfoText(), "160x120x24");

    // OK on one picture selects its series and waits for the user to confirm it.
    user.UserPressOK();
    ASSERT_TRUE(user.IsChooserOpen());
    EXPECT_EQ(Selected(user), (std::vector<std::string>{"IMG_0007.jpg", "IMG_0008.jpg", "IMG_0010.jpg"}));
    // The number after # counts files and is not the last file's number: 7, 8 and 10 make 3.
    EXPECT_EQ(user.GetSpec(), "IMG_0007#3.jpg");

    // Its pictures are listed once the selection is announced; the slider runs through them.
    user.UserChooseViewMode(FILE_VIEW_DETAILS);
    ASSERT_EQ(chooser.images.records.size(), 3u);
    EXPECT_EQ(chooser.InfoText(), "160x120x24 Images: 3");
    // Positions run from 0 to 2 for three pictures, while the text counts from 1: position 2 reads
    // "Image 3/3".
    EXPECT_EQ(chooser.SliderMaximum(), 2);
    chooser.MoveSlider(2);
    EXPECT_EQ(chooser.InfoText(), "160x120x24 Image 3/3");
    // The user drags the thumb: the slider's scroll message moves the preview along.
    auto* slider = dynamic_cast<CSliderCtrl*>(chooser.GetDlgItem(1001));
    ASSERT_NE(slider, nullptr);
    // SetPos moves only the thumb; the preview follows on the scroll message sent next, as it
    // would for a real drag.
    slider->SetPos(1);
    chooser.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
    EXPECT_EQ(chooser.InfoText(), "160x120x24 Image 2/3");
    chooser.MoveSlider(2);

    // The hand over a picture whose file is still open (a click shows its data), the
    // arrow over one drawn from memory.
    EXPECT_TRUE(chooser.PreviewHandCursor());
    static std::uint8_t grey[4 * 3 * 3] = {};
    auto reduced = std::make_unique<CImageBuf>();
    reduced->width = 4;
    reduced->height = 3;
    reduced->bytesPerPixel = 3;
    reduced->pixels = grey;
    chooser.images.records[1].reducedPicture = std::move(reduced);
    // Position 1 shows the record just given a picture in memory. Position 2 still reads from its
    // file, so the cursor has to change back there.
    chooser.MoveSlider(1);
    EXPECT_FALSE(chooser.PreviewHandCursor());
    chooser.MoveSlider(2);
    EXPECT_TRUE(chooser.PreviewHandCursor());

    // Reverse mirrors the slider; the spin turns the pictures by quarter turns.
    chooser.CheckDlgButton(1190, 1);
    // CheckDlgButton only sets the mark; the chooser acts on the click message, so both are
    // needed.
    chooser.SendMessage(WM_COMMAND, MAKEWPARAM(1190, BN_CLICKED), reinterpret_cast<LPARAM>(chooser.GetDlgItem(1190)));
    EXPECT_EQ(chooser.reverse, 1);
    // Mirrored within 0 to 2, so position 2 becomes 2 - 2 = 0.
    EXPECT_EQ(chooser.SliderPosition(), 0);
    auto* spin = dynamic_cast<wxSpinButton*>(chooser.GetDlgItem(1167)->GetWxWindow());
    ASSERT_NE(spin, nullptr);
    // Each event adds a quarter turn, so three give rotation 3, shown as 270 degrees. They are
    // handed straight to the window and take effect without waiting for the event loop.
    for (int i = 0; i < 3; ++i) {
      wxSpinEvent up(wxEVT_SPIN_UP, spin->GetId());
      up.SetEventObject(spin);
      spin->HandleWindowEvent(up);
    }
    EXPECT_EQ(chooser.rotation, 3);
    EXPECT_EQ(chooser.GetDlgItemText(1189), "Rotate 270");

    // A click on the preview shows the picture's data.
    chooser.ShowImageInfo();
    ASSERT_EQ(boxes.size(), 1u);
    // The slider stands at 0, but reversed that is still the third picture, IMG_0010, and not the
    // first.
    EXPECT_NE(boxes[0].find("Image Name             \t:  IMG_0010"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Image Resolution       \t:  160x120x24"), std::string::npos) << boxes[0];

    // Three pictures are selected by now, so this OK has no series left to confirm and closes the
    // chooser.
    user.UserPressOK();
  });
  ASSERT_EQ(chooser.DoModal(), IDOK);
  // The files keep their ascending order although reverse is set; the flag is reported separately.
  EXPECT_EQ(chooser.ChosenFiles(), (std::vector<std::string>{At("IMG_0007.jpg"), At("IMG_0008.jpg"), At("IMG_0010.jpg")}));
  EXPECT_EQ(chooser.viewMode, FILE_VIEW_DETAILS);
  EXPECT_EQ(chooser.rotation, 3);
  EXPECT_EQ(chooser.reverse, 1);
}

TEST_F(ImageChooserTest, APanoramaScrollsWithTheSliderAndIsTakenAlone) {
  // Colours that change from left to right, so that scrolling shows.
  for (const char* name : {"pano1.jpg", "pano2.jpg"}) {
    std::string output;
    // The gradient runs from top to bottom, so a 500x2000 picture turned by 90 degrees gives
    // 2000x500 with the colours changing across.
    ASSERT_EQ(RunCommand("convert -size 500x2000 gradient:red-blue -rotate 90 " + Quote(At(name)), &output), 0) << output;
  }
  ResourceScope scope(PluginResources());
  CDlgImage chooser(true, "", root + "/", OFN_ALLOWMULTISELECT, "", "", nullptr);
  SetFileChooserUser([&](CFileDialog& user) {
    ASSERT_TRUE(user.UserSelect({"pano1.jpg"}));
    EXPECT_EQ(chooser.InfoText(), "Panorama 2000x500x24");
    EXPECT_EQ(chooser.SliderUnits(), kPanoramaUnits);
    // A 2000x500 picture has 6 stops, which leaves 5 gaps of 64 units: 5 * 64 = 320.
    EXPECT_EQ(chooser.SliderMaximum(), 320);
    const std::vector<std::uint32_t> start = chooser.Preview().pixels;
    // Released between two steps the thumb stays; close to one it slides there in steps
    // of 4, 10 ms apart, the preview following.
    const auto release = [&] {
      // Built by hand as the notification the slider control sends when the mouse lets go of its
      // thumb.
      NMHDR header{chooser.GetDlgItem(1001)->GetSafeHwnd(), 1001, NM_RELEASEDCAPTURE};
      chooser.SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    };
    // Position 212 lies 20 units past the stop at 192 and 44 before the one at 256, too far from
    // either to snap. Position 202 below is only 10 past 192 and slides back by 64 / 16 = 4 units
    // a step, the last step being shorter.
    chooser.MoveSlider(64 * 3 + 20);
    release();
    EXPECT_EQ(chooser.SliderPosition(), 64 * 3 + 20);
    const std::vector<std::uint32_t> between = chooser.Preview().pixels;
    EXPECT_NE(between, start) << "scrolled";
    chooser.MoveSlider(64 * 3 + 10);
    const auto released = std::chrono::steady_clock::now();
    release();
    // The release returns only when the slide is over, three steps of 10 ms. Only a lower bound is
    // checked, so a slow machine cannot fail it.
    EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(3 * 10)) << "198, 194, 192";
    EXPECT_EQ(chooser.SliderPosition(), 192);
    EXPECT_NE(chooser.Preview().pixels, between);
    // pano2.jpg would continue the series, yet a panorama is taken at the first OK without
    // selecting its neighbour.
    user.UserPressOK();
  });
  ASSERT_EQ(chooser.DoModal(), IDOK);
  EXPECT_EQ(chooser.ChosenFiles(), std::vector<std::string>{At("pano1.jpg")});
  // The chooser's place is kept for the next time, at least 400 pixels high.
  const int top = ProfileGetInt("Dialog", "Top", -1), bottom = ProfileGetInt("Dialog", "Bottom", -1);
  EXPECT_GE(bottom - top, 400);
}

TEST_F(ImageChooserTest, NewObjectLoadsTheChosenSeriesAndCancelChangesNothing) {
  CVXQmain& stream = LinkStream();
  ProfileWriteString("Settings", "FileName", At("IMG_0007#3.jpg"));
  ProfileWriteInt("Settings", "DlgViewImage", 9);
  std::vector<std::string> opened;
  SetFileChooserUser([&](CFileDialog& user) {
    // The selection has to be read while the chooser is open; the checks follow after the command
    // has run.
    opened = Selected(user);
    user.UserCancel();
  });
  Post(":MAIN.BUTTON", Bytes8().i32(33001).text);
  Deliver();
  EXPECT_EQ(opened, (std::vector<std::string>{"IMG_0007.jpg", "IMG_0008.jpg", "IMG_0010.jpg"}))
      << "the last series is selected when the chooser opens";
  EXPECT_TRUE(stream.images.empty());
  EXPECT_TRUE(Seen("MAIN.ATTACH").empty());
  EXPECT_EQ(ProfileGetInt("Settings", "DlgViewImage", -1), 0) << "a view mode outside 0..5 is used as 0";

  SetFileChooserUser([&](CFileDialog& user) {
    ASSERT_TRUE(user.UserSelect({"IMG_0008.jpg", "IMG_0010.jpg"}));
    // With two pictures selected, one OK is enough: the series is neither extended to IMG_0007 nor
    // shown for confirmation.
    user.UserPressOK();
  });
  Post(":MAIN.BUTTON", Bytes8().i32(33001).text);
  ASSERT_TRUE(RunUntil([&] { return !tables.empty(); })) << trace();
  ASSERT_EQ(stream.images.size(), 2u);
  EXPECT_EQ(stream.images[0].path, At("IMG_0008.jpg"));
  // The kept name again holds the first file and the number of files, here 2 for numbers 8 and 10.
  EXPECT_EQ(ProfileGetString("Settings", "FileName"), At("IMG_0008#2.jpg"));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ImageChooserTest, TheFilePromptNamesTheKindOfFileAndKeepsItsViewMode) {
  CVXQmain& stream = LinkStream();
  ProfileWriteInt("Settings", "DlgViewMode", FILE_VIEW_DETAILS);
  ProfileWriteString("Settings", "Path.vxp", At("shelf.vxp"));
  // The controls can be read only while the chooser is open, so the callback copies their values
  // out for the checks below.
  std::string hint, title, folder, name;
  int view = -1;
  SetFileChooserUser([&](CFileDialog& user) {
    hint = user.GetDlgItemText(1195);
    title = user.GetParent()->GetWindowText();
    folder = user.GetFolderPath();
    name = user.GetSpec();
    view = user.GetViewMode();
    // Differs from the mode kept in the profile beforehand, so the later check shows that the
    // user's change was stored and not the old value.
    user.UserChooseViewMode(FILE_VIEW_LARGE_ICONS);
    user.UserTypeName("cupboard");
    user.UserPressOK();
  });
  std::string path = At("IMG_0007.jpg");
  ASSERT_EQ(stream.MyPromptFile(path, "Project Files", ".vxp", 0), 1);
  EXPECT_EQ(hint, "Project Files");
  EXPECT_EQ(title, "Save");
  EXPECT_EQ(folder, root);
  // On a save from a picture the folder's name is offered, not the shelf.vxp kept in the profile.
  EXPECT_EQ(name, std::filesystem::path(root).filename().string() + ".vxp") << "pictures name it after their folder";
  EXPECT_EQ(view, FILE_VIEW_DETAILS);
  EXPECT_EQ(ProfileGetInt("Settings", "DlgViewMode", -1), FILE_VIEW_LARGE_ICONS);
  EXPECT_EQ(path, At("cupboard.vxp"));
  EXPECT_NE(trace().find("MyPromptFile.DoModal() Result=1(OK) Error=0\n"), std::string::npos) << trace();
}

TEST_F(ImageChooserTest, PanoramaAndBackgroundPostTheChosenFileAndCancelPostsNothing) {
  CVXQmain& stream = LinkStream();
  WriteBytes(At("room.vxq"), "x");
  std::string choose;
  std::vector<std::string> offered;
  // One callback serves all four commands: it reads choose by reference, so changing that variable
  // changes what the user does, and an empty one cancels.
  SetFileChooserUser([&](CFileDialog& user) {
    offered.clear();
    for (int i = 0; i < user.GetListItemCount(); ++i) offered.push_back(user.GetListItemText(i));
    if (choose.empty()) return user.UserCancel();
    user.UserSelect({choose});
    user.UserPressOK();
  });
  ProfileWriteString("Settings", "PanoName", At("room.vxq"));
  EXPECT_EQ(stream.OnPanorama(), BUS_E_EMPTY);
  // The photos in the same folder are filtered out. This has to be checked before OnBackgrnd,
  // whose chooser refills offered.
  EXPECT_EQ(offered, std::vector<std::string>{"room.vxq"});
  EXPECT_EQ(stream.OnBackgrnd(), BUS_E_EMPTY);
  Deliver();
  EXPECT_TRUE(Seen("FILE.MERGE").empty());
  EXPECT_TRUE(Seen("DATA.MATERIAL.BGND.MAP").empty());

  choose = "room.vxq";
  ASSERT_EQ(stream.OnPanorama(), 0);
  Deliver();
  EXPECT_EQ(Seen("FILE.MERGE"), std::vector<std::string>{Bytes8().str(At("room.vxq")).text});
  EXPECT_EQ(g_vorlex.panoramaFile, At("room.vxq"));

  ProfileWriteString("Settings", "BackName", At("IMG_0010.jpg"));
  choose = "IMG_0008.jpg";
  ASSERT_EQ(stream.OnBackgrnd(), 0);
  Deliver();
  ASSERT_FALSE(Seen("DATA.MATERIAL.BGND.MAP").empty());
  EXPECT_EQ(Seen("DATA.MATERIAL.BGND.MAP").back(), Bytes8().str(At("IMG_0008.jpg")).text);
  EXPECT_EQ(g_vorlex.backgroundFile, At("IMG_0008.jpg"));
  // Taking a background picture drops the panorama chosen above.
  EXPECT_TRUE(g_vorlex.panoramaFile.empty());
  EXPECT_EQ(ProfileGetString("Settings", "BackName"), At("IMG_0008.jpg"));
}

}  // namespace
