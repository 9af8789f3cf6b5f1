// The file chooser with a caller's panel: its notifications in order, its queries, the
// file list's selection and view modes, refusing names, Esc.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include "platform/message_box.h"
#include "ui/common_dialogs.h"
#include "ui/ui_trace.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;

namespace {

// Template 110, the caller's panel inside the chooser. Finding check box 1190 tells
// RecordingChooser that the panel already exists when OnInitDialog runs.
constexpr const char* kPanelResources = R"(<?xml version="1.0"?>
<resource>
  <object class="wxPanel" name="110">
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxStaticText" name="1119"><label>area</label></object></object>
      <object class="sizeritem"><object class="wxStaticText" name="1195"><label>Pick images</label></object></object>
      <object class="sizeritem"><object class="wxCheckBox" name="1190"><label>Reverse</label></object></object>
    </object>
  </object>
</resource>
)";

// Pairs of label and pattern, closed by a double bar. Filter indexes count from 1: index 1 lists
// *.jpg and index 2 lists every file.
constexpr const char* kFilter = "JPEG Format (*.jpg)|*.jpg|All Files (*.*)|*.*||";

// Gives short names for the event log. An unexpected code becomes "other", so it still shows up
// and breaks the comparison with the expected list.
const char* CodeName(std::uint32_t code) {
  switch (code) {
    case CDN_INITDONE:
      return "initdone";
    case CDN_SELCHANGE:
      return "selchange";
    case CDN_FOLDERCHANGE:
      return "folderchange";
    case CDN_TYPECHANGE:
      return "typechange";
    case CDN_FILEOK:
      return "fileok";
    default:
      return "other";
  }
}

// A caller's chooser that writes down what it hears, with the folder as "." below the
// test folder and the name field's text.
class RecordingChooser : public CFileDialog {
 public:
  // The slash after `root` makes it the folder to start in and leaves no file name, so the name
  // field starts empty.
  RecordingChooser(unsigned flags, const std::string& root, bool open = true)
      : CFileDialog(open, "jpg", root + "/", flags | OFN_ENABLETEMPLATE | OFN_EXPLORER, kFilter), root_(root) {
    m_request.templateId = 110;
    // The last id of the range is inclusive, hence the minus one. Ids are logged relative to the
    // first, so a switch to mode 3 reads "view 3".
    AddCommandRange(ID_FILE_VIEW_FIRST, ID_FILE_VIEW_FIRST + FILE_VIEW_MODES - 1, [this](unsigned id) {
      events.push_back("view " + std::to_string(id - ID_FILE_VIEW_FIRST));
    });
  }
  bool OnInitDialog() override {
    events.push_back(std::string("init ") + (GetDlgItem(1190) ? "panel" : "no panel"));
    return CFileDialog::OnInitDialog();
  }
  // The line is written before `react` runs, so it records the folder and name field as the
  // notification found them, not what the reaction made of them. The base class gets the
  // notification last.
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* note = reinterpret_cast<const OFNOTIFY*>(lParam);
    std::string folder = GetFolderPath();
    // Cuts the root and its slash from the path: below /t/pictures, the folder /t/pictures/Series
    // becomes "Series". The min keeps substr from throwing when the folder is shorter than the
    // root.
    folder = folder == root_ ? "." : folder.substr(std::min(folder.size(), root_.size() + 1));
    events.push_back(std::string(CodeName(note->hdr.code)) + " " + folder + " [" + GetSpec() + "]");
    if (react) react(note->hdr.code);
    return CFileDialog::OnNotify(wParam, lParam, result);
  }
  // True refuses the names and keeps the chooser open. With `refusals` at 1, the first call
  // returns true and lowers it to 0, and later calls accept.
  bool OnFileNameOK() override { return refusals > 0 && refusals-- > 0; }

  std::vector<std::string> events;
  // Optional; lets a test act from inside a notification, as a caller's own handler would.
  std::function<void(std::uint32_t code)> react;
  int refusals = 0;

 private:
  std::string root_;
};

// Walks the selection from the first selected item, passing the last index back in until a
// negative one ends it. The names therefore come in list order, not in the order of the clicks.
std::vector<std::string> SelectedNames(const CFileDialog& chooser) {
  std::vector<std::string> names;
  for (int i = chooser.GetNextSelectedListItem(); i >= 0; i = chooser.GetNextSelectedListItem(i)) {
    names.push_back(chooser.GetListItemText(i));
  }
  return names;
}

// A slash after the name marks a folder, so one comparison checks names, order and kind together.
std::vector<std::string> ListedNames(const CFileDialog& chooser) {
  std::vector<std::string> names;
  for (int i = 0; i < chooser.GetListItemCount(); ++i) {
    names.push_back(chooser.GetListItemText(i) + (chooser.IsListItemFolder(i) ? "/" : ""));
  }
  return names;
}

// The list belongs to the dialog around the caller's panel, so the search starts at the chooser's
// parent. The result is null without a parent, without the control, or when the control is not a
// wxListCtrl.
wxListCtrl* FileList(CFileDialog& chooser) {
  CWnd* list = chooser.GetParent() ? static_cast<CDialog*>(chooser.GetParent())->GetDlgItem(IDC_FILE_LIST) : nullptr;
  return list ? dynamic_cast<wxListCtrl*>(list->GetWxWindow()) : nullptr;
}

// Builds a small picture folder and makes the panel's resource file current, so each test starts
// from the same five files and its own chooser.
class FileChooserTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // A skip in the base SetUp only leaves that function, so this one has to stop by itself.
    if (IsSkipped()) return;
    root_ = folder_->Path() + "/pictures";
    // The folder .hidden is there to be left out: none of the expected lists names it.
    for (const char* folder : {"", "/alpha", "/Series", "/.hidden"}) std::filesystem::create_directory(root_ + folder);
    // The mixed case is deliberate: img_0008.JPG must match *.jpg and sort between 0007 and 0010,
    // which works only if case is ignored.
    for (const char* file : {"IMG_0007.jpg", "img_0008.JPG", "IMG_0010.jpg", "notes.txt", "Series/a.jpg"}) {
      std::ofstream(root_ + "/" + file) << "x";
    }
    const std::string path = folder_->Path() + "/panel.xrc";
    std::ofstream(path) << kPanelResources;
    ASSERT_TRUE(panelResources_.Load(path));
    AfxSetResourceFile(&panelResources_);  // the caller's module
  }
  void TearDown() override {
    // The user function refers to locals of the test body, which are gone by now, so it is dropped
    // before anything else is taken down.
    SetFileChooserUser({});
    GuiTest::TearDown();
  }

  std::string root_;
  CResourceFile panelResources_;
};

}  // namespace

TEST_F(FileChooserTest, TheCallerHearsItsEventsInOrderAndGetsTheChosenFile) {
  RecordingChooser chooser(OFN_FILEMUSTEXIST, root_);
  bool areaHidden = false;
  // Plays the user while DoModal runs. Its steps cause the events from the second "selchange" on;
  // those before it come from the opening itself.
  SetFileChooserUser([&](CFileDialog& user) {
    CWnd* area = chooser.GetDlgItem(IDC_CHOOSER_AREA);
    areaHidden = area && !area->IsWindowVisible();
    EXPECT_TRUE(user.UserSelect({"IMG_0007.jpg"}));
    user.UserChooseFilter(2);
    EXPECT_TRUE(user.UserOpenFolder(root_ + "/Series"));
    user.UserTypeName("a.jpg");
    user.UserPressOK();
  });
  EXPECT_EQ(chooser.DoModal(), IDOK);
  EXPECT_TRUE(areaHidden) << "the marker of the chooser's own area is hidden";
  // Typing a name sends no notification, so a.jpg first appears in the "fileok" line. Opening
  // Series changes the folder but leaves IMG_0007.jpg in the name field.
  EXPECT_EQ(chooser.events, (std::vector<std::string>{
                                "init panel",
                                "initdone . []",
                                "folderchange . []",
                                "selchange . []",
                                "selchange . [IMG_0007.jpg]",
                                "typechange . [IMG_0007.jpg]",
                                "folderchange Series [IMG_0007.jpg]",
                                "fileok Series [a.jpg]",
                            }));
  EXPECT_EQ(chooser.GetPaths(), std::vector<std::string>{root_ + "/Series/a.jpg"});
  EXPECT_EQ(chooser.GetFilterIndex(), 2);
  EXPECT_FALSE(chooser.IsChooserOpen());
  EXPECT_EQ(chooser.GetFolderPath(), "") << "queries answer nothing once the chooser is gone";
}

TEST_F(FileChooserTest, QueriesAnswerTheFolderTheListAndTheSelection) {
  struct Case {
    const char* what;
    unsigned flags;
    int filter;
    std::vector<std::string> clicks;
    std::vector<std::string> listed;
    std::vector<std::string> selected;
    std::string spec;
  };
  const std::vector<std::string> jpegs = {"alpha/", "Series/", "IMG_0007.jpg", "img_0008.JPG", "IMG_0010.jpg"};
  // The first row clicks 0010 before 0008 and spells the latter in lower case. The selection still
  // comes in list order, and the name field takes the file's own spelling. Only files reach the
  // field, so a selected folder counts in the selection but not in the text.
  const Case cases[] = {
      {"several names, quoted", OFN_ALLOWMULTISELECT, 1, {"IMG_0010.jpg", "img_0008.jpg"}, jpegs,
       {"img_0008.JPG", "IMG_0010.jpg"}, "\"img_0008.JPG\" \"IMG_0010.jpg\""},
      {"single selection keeps the last click", 0, 1, {"IMG_0007.jpg", "IMG_0010.jpg"}, jpegs,
       {"IMG_0010.jpg"}, "IMG_0010.jpg"},
      {"a folder leaves the name field alone", OFN_ALLOWMULTISELECT, 2, {"alpha", "notes.txt"},
       {"alpha/", "Series/", "IMG_0007.jpg", "img_0008.JPG", "IMG_0010.jpg", "notes.txt"},
       {"alpha", "notes.txt"}, "notes.txt"},
      {"folders only", OFN_ALLOWMULTISELECT, 1, {"Series"}, jpegs, {"Series"}, ""},
  };
  for (const Case& c : cases) {
    RecordingChooser chooser(c.flags, root_);
    chooser.m_request.filterIndex = c.filter;
    SetFileChooserUser([&](CFileDialog& user) {
      EXPECT_EQ(user.GetFolderPath(), root_);
      EXPECT_EQ(ListedNames(user), c.listed) << c.what;
      EXPECT_TRUE(user.UserSelect(c.clicks)) << c.what;
      EXPECT_EQ(SelectedNames(user), c.selected) << c.what;
      EXPECT_EQ(user.GetSpec(), c.spec) << c.what;
      // The path is the folder and the name field's text joined as they are, so with several names
      // it includes the quotes.
      EXPECT_EQ(user.GetFilePath(), root_ + "/" + c.spec) << c.what;
      EXPECT_EQ(user.GetFilterIndex(), c.filter) << c.what;
      // Ends the modal loop; the checks above have to come first, while the chooser can still
      // answer.
      user.UserCancel();
    });
    EXPECT_EQ(chooser.DoModal(), IDCANCEL) << c.what;
    EXPECT_TRUE(chooser.GetPaths().empty());
  }
}

TEST_F(FileChooserTest, TheCallerSelectsByNameWithoutTouchingTheNameFieldAndHearsOneChange) {
  RecordingChooser chooser(OFN_ALLOWMULTISELECT, root_);
  int selectionsSeen = 0;
  chooser.react = [&](std::uint32_t code) {
    // Acts only when the root folder has been shown, when its items can be found and selected.
    if (code != CDN_FOLDERCHANGE || chooser.GetFolderPath() != root_) return;
    // As a series pick does it: select each name, show the first, write the field.
    for (const char* name : {"IMG_0007.JPG", "img_0008.jpg", "IMG_0010.jpg"}) {
      // The lookup ignores case, so IMG_0007.JPG finds IMG_0007.jpg. Each selection adds to the
      // ones before it, which gives the three counted below.
      EXPECT_TRUE(chooser.SelectListItem(chooser.FindListItem(name)));
    }
    // -1 means that no item has the name, and selecting -1 is refused, so a failed lookup can be
    // passed straight on.
    EXPECT_EQ(chooser.FindListItem("IMG_0009.jpg"), -1);
    EXPECT_FALSE(chooser.SelectListItem(-1));
    chooser.EnsureListItemVisible(chooser.GetNextSelectedListItem());
    // Written after the selections. The single change event that follows must find this text
    // intact, so selecting from code may not write the names into the field.
    chooser.SetControlText(IDC_FILE_NAME, "IMG_0007#3.jpg");
  };
  SetFileChooserUser([&](CFileDialog& user) {
    selectionsSeen = static_cast<int>(SelectedNames(user).size());
    user.UserCancel();
  });
  EXPECT_EQ(chooser.DoModal(), IDCANCEL);
  EXPECT_EQ(selectionsSeen, 3);
  EXPECT_EQ(chooser.events, (std::vector<std::string>{
                                "init panel",
                                "initdone . []",
                                "folderchange . []",
                                "selchange . [IMG_0007#3.jpg]",
                            }))
      << "the three selections make one change, after the handler that made them";
}

TEST_F(FileChooserTest, ViewModesSwitchTheListAndKeepItsSelection) {
  // A picture for the thumbnails, beside files that are none.
  wxImage picture(8, 4);
  picture.SetRGB(wxRect(0, 0, 8, 4), 200, 30, 30);
  RecordingChooser chooser(OFN_ALLOWMULTISELECT, root_);
  // The second filter lists every file; under the first, red.png would not appear.
  chooser.m_request.filterIndex = 2;
  struct Case {
    int mode;
    long listStyle;
    int normalImages;  // in the list's large image list (0: the small one is used)
  };
  // The icon and tile views use 2 large images. The thumbnail view has 3, one more for red.png,
  // while the files that are no pictures add none. Modes that show small images have 0 here.
  const Case cases[] = {
      {FILE_VIEW_LARGE_ICONS, wxLC_ICON, 2}, {FILE_VIEW_SMALL_ICONS, wxLC_SMALL_ICON, 0},
      {FILE_VIEW_LIST, wxLC_LIST, 0},        {FILE_VIEW_DETAILS, wxLC_REPORT, 0},
      {FILE_VIEW_THUMBNAILS, wxLC_ICON, 3},  {FILE_VIEW_TILES, wxLC_ICON, 2},
  };
  SetFileChooserUser([&](CFileDialog& user) {
    ASSERT_TRUE(picture.SaveFile(root_ + "/red.png", wxBITMAP_TYPE_PNG));
    user.UserChooseFilter(2);  // reads the folder again, the picture with it
    EXPECT_EQ(user.GetViewMode(), FILE_VIEW_LIST) << "the list view is the default";
    ASSERT_TRUE(user.UserSelect({"IMG_0010.jpg", "red.png"}));
    wxListCtrl* list = FileList(user);
    ASSERT_NE(list, nullptr);
    for (const Case& c : cases) {
      user.UserChooseViewMode(c.mode);
      EXPECT_EQ(user.GetViewMode(), c.mode);
      // The mask singles out the view type from the other style bits of the list.
      EXPECT_EQ(list->GetWindowStyleFlag() & wxLC_MASK_TYPE, c.listStyle) << c.mode;
      const wxImageList* images = list->GetImageList(wxIMAGE_LIST_NORMAL);
      // Where the row says 0 the large image list is not examined, so it makes no difference
      // whether one is still attached.
      EXPECT_EQ(images && c.normalImages ? images->GetImageCount() : 0, c.normalImages) << c.mode;
      // The same two names after every switch: changing the mode must not drop or reorder the
      // selection.
      EXPECT_EQ(SelectedNames(user), (std::vector<std::string>{"IMG_0010.jpg", "red.png"})) << c.mode;
    }
    // The caller asks for a mode through the list, as the user's choice does; others are ignored.
    CWnd* listWnd = static_cast<CDialog*>(user.GetParent())->GetDlgItem(IDC_FILE_LIST);
    listWnd->SendMessage(WM_COMMAND, ID_FILE_VIEW_FIRST + FILE_VIEW_DETAILS, 0);
    EXPECT_EQ(user.GetViewMode(), FILE_VIEW_DETAILS);
    EXPECT_EQ(list->GetColumnCount(), 4);
    // Offset 9 lies beyond the last mode, so the view stays as it was and no event is logged.
    listWnd->SendMessage(WM_COMMAND, ID_FILE_VIEW_FIRST + 9, 0);
    EXPECT_EQ(user.GetViewMode(), FILE_VIEW_DETAILS);
    user.UserCancel();
  });
  EXPECT_EQ(chooser.DoModal(), IDCANCEL);
  // The last seven events are the six switches of the loop and the one asked for by message. A
  // selection change sent during a switch, or a line for offset 9, would spoil this run of "view"
  // lines.
  const std::vector<std::string> views(chooser.events.end() - 7, chooser.events.end());
  EXPECT_EQ(views, (std::vector<std::string>{"view 0", "view 1", "view 2", "view 3", "view 4", "view 5", "view 3"}));
}

TEST_F(FileChooserTest, RefusedNamesKeepTheChooserOpen) {
  std::vector<std::string> boxes;
  const MessageBoxHandler savedBoxes = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    // Keeps the first line of the box, which holds the name; the wording after it is not checked.
    boxes.push_back(box.text.substr(0, box.text.find('\n')));
    return IDOK;
  });
  RecordingChooser chooser(OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, root_);
  chooser.refusals = 1;
  struct Step {
    const char* typed;
    bool openAfter;
    std::string folder;
    std::size_t fileOks;
  };
  // The steps share one chooser, so each starts in the folder where the previous one ended, and
  // `fileOks` is a running total. The caller is asked only about names that lead to files: the
  // first three steps leave it at 0.
  const Step steps[] = {
      {"missing.jpg", true, "", 0},       // not there: a box, no confirmation
      {"alpha", true, "/alpha", 0},       // a folder: opened
      {"..", true, "", 0},                // and back up
      {"IMG_0007.jpg", true, "", 1},      // refused by the caller
      {"\"IMG_0007.jpg\" \"img_0008.JPG\"", false, "", 2},
  };
  std::vector<std::string> pathsWhileRefused;
  SetFileChooserUser([&](CFileDialog& user) {
    for (const Step& step : steps) {
      user.UserTypeName(step.typed);
      user.UserPressOK();
      EXPECT_EQ(user.IsChooserOpen(), step.openAfter) << step.typed;
      // Once the last step has closed the chooser, the folder query has no answer, so it is
      // compared only while open.
      if (step.openAfter) {
        EXPECT_EQ(user.GetFolderPath(), root_ + step.folder) << step.typed;
      }
      // rfind with position 0 matches only at the start of the line, which makes it a prefix test.
      const auto fileOks = std::count_if(chooser.events.begin(), chooser.events.end(),
                                         [](const std::string& e) { return e.rfind("fileok", 0) == 0; });
      EXPECT_EQ(static_cast<std::size_t>(fileOks), step.fileOks) << step.typed;
      // The total is 1 only in the fourth step, right after the refusal.
      if (step.fileOks == 1) pathsWhileRefused = user.GetPaths();
    }
  });
  EXPECT_EQ(chooser.DoModal(), IDOK);
  EXPECT_EQ(boxes, std::vector<std::string>{"missing.jpg"});
  EXPECT_TRUE(pathsWhileRefused.empty()) << "refused names are not kept";
  // The quoted text is split into its two names, and each is joined to the folder.
  EXPECT_EQ(chooser.GetPaths(), (std::vector<std::string>{root_ + "/IMG_0007.jpg", root_ + "/img_0008.JPG"}));
  SetMessageBoxHandler(savedBoxes);
}

TEST_F(FileChooserTest, RealClicksSelectSeveralFilesOpenAFolderAndEscCancels) {
  RecordingChooser chooser(OFN_ALLOWMULTISELECT, root_);
  // Looks the item up at the moment of the click, because its place on the screen depends on the
  // current list.
  const auto itemCentre = [&](const char* name) {
    wxListCtrl* list = FileList(chooser);
    wxRect item;
    list->GetItemRect(chooser.FindListItem(name), item);
    return list->ClientToScreen(item.GetPosition() + wxPoint(item.width / 2, item.height / 2));
  };
  // The field keeps its names when a folder is clicked, so later selection changes can match the
  // same condition. The flag lets only the first one queue the double click.
  bool doubleClicked = false;
  // A chain in which each notification queues the next input: the opening brings the two clicks,
  // the double selection brings the double click on alpha, and the new folder brings Esc.
  // CallAfter lets the handler return before the input is sent.
  chooser.react = [&](std::uint32_t code) {
    if (code == CDN_INITDONE) {
      wxTheApp->CallAfter([&] {
        wxUIActionSimulator input;
        input.MouseMove(itemCentre("IMG_0007.jpg"));
        input.MouseClick();
        // Control held down makes the second click extend the selection. It is released before the
        // double click, which should act as a plain one.
        input.KeyDown(WXK_CONTROL);
        input.MouseMove(itemCentre("IMG_0010.jpg"));
        input.MouseClick();
        input.KeyUp(WXK_CONTROL);
      });
    } else if (code == CDN_SELCHANGE && chooser.GetSpec().find("IMG_0010") != std::string::npos && !doubleClicked) {
      doubleClicked = true;
      wxTheApp->CallAfter([&] {
        wxUIActionSimulator input;
        input.MouseMove(itemCentre("alpha"));
        input.MouseDblClick();
      });
    } else if (code == CDN_FOLDERCHANGE && chooser.GetFolderPath() == root_ + "/alpha") {
      wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    }
  };
  EXPECT_EQ(chooser.DoModal(), IDCANCEL);
  const std::vector<std::string>& events = chooser.events;
  // Searched for rather than compared as a whole list, since real clicks can bring other selection
  // changes in between. Only the final event has a fixed place.
  EXPECT_NE(std::find(events.begin(), events.end(), "selchange . [\"IMG_0007.jpg\" \"IMG_0010.jpg\"]"), events.end());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "folderchange alpha [\"IMG_0007.jpg\" \"IMG_0010.jpg\"]")
      << "a folder clicked leaves the names in the field";
  EXPECT_TRUE(chooser.GetPaths().empty());
}

TEST_F(FileChooserTest, SavingAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  struct Case {
    const char* typed;
    int replaceAnswer;  // 0: no box expected
    bool saved;
    const char* path;
  };
  // The default extension is added only to a name without one: "new" becomes new.jpg, while
  // new.tga stays. It is added before the check for an existing file, so IMG_0010 runs into
  // IMG_0010.jpg and brings up the question.
  const Case cases[] = {
      {"new", 0, true, "/new.jpg"},
      {"Series/new.tga", 0, true, "/Series/new.tga"},
      {"IMG_0010", IDNO, false, ""},
      {"IMG_0010", IDYES, true, "/IMG_0010.jpg"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> boxes;
    const MessageBoxHandler savedBoxes = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return c.replaceAnswer;
    });
    // The false makes it a save chooser.
    RecordingChooser chooser(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, root_, false);
    bool openAfterOK = true;
    SetFileChooserUser([&](CFileDialog& user) {
      user.UserTypeName(c.typed);
      user.UserPressOK();
      openAfterOK = user.IsChooserOpen();
    });
    // After the answer No the chooser stays open, and as the user function then returns without
    // another step, DoModal ends as cancelled.
    EXPECT_EQ(chooser.DoModal(), c.saved ? IDOK : IDCANCEL) << c.typed;
    EXPECT_EQ(openAfterOK, !c.saved) << c.typed;
    EXPECT_EQ(chooser.GetPathName(), c.saved ? root_ + c.path : "") << c.typed;
    EXPECT_EQ(boxes.size(), c.replaceAnswer ? 1u : 0u) << c.typed;
    if (c.replaceAnswer) {
      EXPECT_EQ(boxes[0], root_ + "/IMG_0010.jpg already exists.\nDo you want to replace it?");
    }
    SetMessageBoxHandler(savedBoxes);
  }
}

TEST_F(FileChooserTest, AWildcardNameFiltersTheListUntilTheTypeChanges) {
  RecordingChooser chooser(0, root_);
  SetFileChooserUser([&](CFileDialog& user) {
    user.UserChooseFilter(2);
    // A name with a wildcard is a pattern for the list, not a file to open. It ignores case, so
    // *.TXT finds notes.txt, and the folders stay listed.
    user.UserTypeName("*.TXT");
    user.UserPressOK();
    EXPECT_TRUE(user.IsChooserOpen());
    EXPECT_EQ(ListedNames(user), (std::vector<std::string>{"alpha/", "Series/", "notes.txt"}));
    user.UserChooseFilter(1);
    // Choosing a type replaces the typed pattern: two folders and three JPEG files make 5.
    EXPECT_EQ(user.GetListItemCount(), 5);
    user.UserCancel();
  });
  EXPECT_EQ(chooser.DoModal(), IDCANCEL);
}

namespace {
// Holds what the trace hook hears. The hook is a free function, so its lines go to file scope and
// are cleared for each case.
std::vector<std::string> g_traceLines;
void RecordTrace(const std::string& line) { g_traceLines.push_back(line); }
}  // namespace

TEST_F(FileChooserTest, AChooserThatCannotRunOrIsLeftOpenIsCancelledWithATraceLine) {
  struct Case {
    unsigned templateId;
    const char* line;
  };
  // Template 111 is not in the panel's resource file, so that chooser cannot be built. With 110 it
  // opens, but the user function only types a name and returns without OK or Cancel.
  const Case cases[] = {
      {111, "Dialog 111 is not in the resource file\n"},
      {110, "The file chooser's user left it open: cancelled\n"},
  };
  // One user function serves both rows, though it can act only in the second.
  SetFileChooserUser([](CFileDialog& user) { user.UserTypeName("IMG_0007.jpg"); });
  for (const Case& c : cases) {
    g_traceLines.clear();
    SetUiTraceHook(RecordTrace);
    RecordingChooser chooser(0, root_);
    chooser.m_request.templateId = c.templateId;
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    ClearUiTraceHook(RecordTrace);
    ASSERT_FALSE(g_traceLines.empty());
    EXPECT_EQ(g_traceLines.back(), c.line);  // after the toolkit's own complaint, if any
    // The typed name was not confirmed, so it must not turn up as a chosen path.
    EXPECT_TRUE(chooser.GetPaths().empty());
  }
}
