// The Scene Options sheet played through its controls on a hand-built desk: each script
// of input ends with OK (the desk's records judged field by field) or Cancel (the desk
// unchanged). Needs a display (label gui).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/window.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/scene_options/cameras_page.h"
#include "app/scene_options/nodes_page.h"
#include "app/scene_options/objects_page.h"
#include "app/scene_options/remembered_selection.h"
#include "app/scene_options/scene_options_sheet.h"
#include "app/scene_options/timing_page.h"
#include "platform/message_box.h"
#include "platform/scoped_test_home.h"
#include "scene/runtime/scene_runtime.h"
#include "scene_desk.h"
#include "ui/display.h"
#include "ui/image_list.h"
#include "ui/key_mapping.h"
#include "ui/spin_button_ctrl.h"
#include "ui/tree_ctrl.h"

namespace {

using scene_desk::MakeDesk;

// Positions of the pages in the sheet, as Page takes them.
constexpr int kCameras = 0, kObjects = 1, kNodes = 2, kTiming = 3;

// The sheet while it runs, with what its script saw.
struct SheetRun {
  // Null until the dialog hook of RunSheet has seen the sheet; a script is not played while it is.
  CPropertySheet* sheet = nullptr;
  // Borrowed from the sheet, in page order; of no use once the sheet has closed.
  std::vector<CDialog*> pages;
  // What a script noted down. It is judged after the sheet has closed, so it holds text and not
  // controls.
  std::vector<std::string> seen;
  // Message boxes in the order they came up, each as its caption, a colon and its text, with a
  // mark for the warning icon.
  std::vector<std::string> boxes;

  // Page `index`, made active (and so set up).
  CDialog& Page(int index) {
    // The page has to be active before its controls are read, because activating it sets them up.
    sheet->SetActivePage(index);
    return *pages.at(static_cast<std::size_t>(index));
  }
  // Sends the click message alone and changes no check mark. Where the page reads the mark, a
  // script sets it first with CheckDlgButton.
  static void Click(CDialog& page, int id) { page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // A radio of a group chosen by the user: it alone is checked, then its click.
  static void Choose(CDialog& page, int id, std::initializer_list<int> group) {
    // The marks are set before the click, since the page reads them while it handles the message.
    for (int other : group) page.CheckDlgButton(other, other == id ? 1 : 0);
    Click(page, id);
  }
  // Changes the line and then sends the selection message itself, so the page reacts as it would
  // to a user's choice.
  static void Select(CDialog& page, int list, int line) {
    CComboBox* items = dynamic_cast<CComboBox*>(page.GetDlgItem(list));
    items->SetCurSel(line);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), 0);
  }
  // The id belongs to the Nodes page; on another page the cast gives null and this must not be
  // called.
  static CTreeCtrl& Tree(CDialog& page) { return *dynamic_cast<CTreeCtrl*>(page.GetDlgItem(1142)); }
  // The tree's items as "text:image{children}", siblings joined by ','.
  static std::string Items(CTreeCtrl& tree, HTREEITEM item) {
    std::string text;
    for (; item; item = tree.GetNextSiblingItem(item)) {
      int image = 0, selected = 0;
      tree.GetItemImage(item, image, selected);
      if (!text.empty()) text += ",";
      text += tree.GetItemText(item) + ":" + std::to_string(image);
      if (HTREEITEM child = tree.GetChildItem(item)) text += "{" + Items(tree, child) + "}";
    }
    return text;
  }
  // Searches depth first for the item carrying a node number: 5 finds "Sun". A null start ends the
  // loop at once, which also stops the recursion below a leaf.
  static HTREEITEM FindItem(CTreeCtrl& tree, HTREEITEM item, LPARAM data) {
    for (; item; item = tree.GetNextSiblingItem(item)) {
      if (tree.GetItemData(item) == data) return item;
      if (HTREEITEM found = FindItem(tree, tree.GetChildItem(item), data)) return found;
    }
    return nullptr;
  }
  // Goes to the sheet, not to a page. A page that refuses its input keeps the sheet open, so a
  // script may call this again.
  void Ok() { sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
  void Cancel() { sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
};

// Plays scripts against the modal sheet. RunSheet queues the script, opens the sheet and returns
// its answer once the script has closed it; what the script saw stays in `run` for the test to
// compare.
class SceneOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    ASSERT_TRUE(EnsureGui("scene options test"));
    for (const char* resource : {"VXQVorlex.dialogs.xrc", "VXQVorlex.dialogs.159.xpm", "VXQVorlex.dialogs.125.xpm"}) {
      // copy_file throws when the target exists, so this counts on each test having its own fresh
      // home.
      std::filesystem::copy_file(std::string(VXQ_DIALOG_RESOURCES) + resource, home.ProgramFolder() + resource);
    }
    // Stored under the name the Timing page looks for.
    std::filesystem::copy_file(VXQ_TIMING_CLIP, home.ProgramFolder() + kTimingClipName);
    // These globals outlive a sheet, so a selection from an earlier test would otherwise decide
    // what opens here; 0xFFFF means nothing remembered.
    g_cameraSelection = g_objectSelection = g_nodeSelection = 0xFFFF;
    // The Cameras page shows these two for automatic planes, as "2.5" and "900".
    g_sceneNear = 2.5f;
    g_sceneFar = 900.0f;
  }

  // Runs the sheet on `desk` with `script` played once it shows; the sheet's answer.
  std::intptr_t RunSheet(CDskTbl& desk, const std::function<void(SheetRun&)>& script) {
    // Drops the notes and the stale window pointers of the run before.
    run = SheetRun{};
    // The hook is called for other windows too; the cast picks out the sheet.
    const int hook = AddInitDialogHook([this](CWnd* window) {
      if (auto* sheet = dynamic_cast<CPropertySheet*>(window)) {
        run.sheet = sheet;
        for (int i = 0; i < sheet->GetPageCount(); ++i) run.pages.push_back(sheet->GetPage(i));
      }
    });
    // Answers each box at once, as no user is there to close it, and keeps its text for the test.
    const MessageBoxHandler saved = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      run.boxes.push_back(box.caption + ": " + box.text +
                          ((box.flags & MB_ICONMASK) == MB_ICONWARNING ? " (warning)" : ""));
      return IDOK;
    });
    // Queued now but run later, by the event loop of the open sheet. The script is captured by
    // copy.
    wxTheApp->CallAfter([this, script] {
      // Without a sheet the script would work on a null pointer, so the failure is reported
      // instead.
      if (!run.sheet) return ADD_FAILURE() << "the sheet never showed";
      script(run);
    });
    const std::intptr_t answer = RunSceneOptions(nullptr, &desk);
    // The handler and the hook capture this fixture and must not outlive the run.
    SetMessageBoxHandler(saved);
    RemoveInitDialogHook(hook);
    return answer;
  }

  ScopedTestHome home{"VXQVorlex"};
  SheetRun run;
};

// Field-by-field judges of the records.
void ExpectSameCameras(CDskTbl& actual, CDskTbl& expected) {
  auto a = actual.Records<camera>(actual.cameraEntry);
  auto e = expected.Records<camera>(expected.cameraEntry);
  // An ASSERT, because the loop indexes both lists by the size of the first.
  ASSERT_EQ(a.size(), e.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("camera " + std::to_string(i));
    // The unary plus passes a copy of the value, so the check does not bind a reference to the
    // record's field.
    EXPECT_EQ(+a[i].flags, +e[i].flags);
    EXPECT_EQ(+a[i].fov, +e[i].fov);
    EXPECT_EQ(+a[i].nearClip, +e[i].nearClip);
    EXPECT_EQ(+a[i].farClip, +e[i].farClip);
    EXPECT_EQ(+a[i].fogNear, +e[i].fogNear);
    EXPECT_EQ(+a[i].fogFar, +e[i].fogFar);
    // Compares the whole record byte by byte and so also catches a change to a field not named
    // above, such as the name or the node.
    EXPECT_EQ(std::memcmp(&a[i], &e[i], sizeof(camera)), 0) << "other fields changed";
  }
  // Kept in the table's view, outside the camera records, so the loop does not cover it.
  EXPECT_EQ(+actual.view.currentCamera, +expected.view.currentCamera);
}

void ExpectSameObjects(CDskTbl& actual, CDskTbl& expected) {
  auto a = actual.Records<object>(actual.objectEntry);
  auto e = expected.Records<object>(expected.objectEntry);
  ASSERT_EQ(a.size(), e.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("object " + std::to_string(i));
    // The plus also widens the value, so a one-byte field is printed as a number and not as a
    // character.
    EXPECT_EQ(+a[i].flags, +e[i].flags);
    EXPECT_EQ(std::memcmp(&a[i], &e[i], sizeof(object)), 0) << "other fields changed";
  }
}

void ExpectSameNodes(CDskTbl& actual, CDskTbl& expected) {
  auto a = actual.Records<node>(actual.nodeEntry);
  auto e = expected.Records<node>(expected.nodeEntry);
  ASSERT_EQ(a.size(), e.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    EXPECT_EQ(+a[i].flags, +e[i].flags);
    // The depth key holds the squared distance; the page shows its root.
    EXPECT_EQ(+a[i].depthKey, +e[i].depthKey);
    EXPECT_EQ(+a[i].radius, +e[i].radius);
    EXPECT_EQ(std::memcmp(&a[i], &e[i], sizeof(node)), 0) << "other fields changed";
  }
}

// A failed ASSERT in one of these helpers leaves that helper alone, so the other parts are still
// compared.
void ExpectSameDesk(CDskTbl& actual, CDskTbl& expected) {
  ExpectSameCameras(actual, expected);
  ExpectSameObjects(actual, expected);
  ExpectSameNodes(actual, expected);
  EXPECT_EQ(+actual.env.rateCheck, +expected.env.rateCheck);
  EXPECT_EQ(+actual.env.frameTime, +expected.env.frameTime);
}

// One row of the table test: `play` drives the sheet, and `expect` makes the same changes by hand
// on a second desk that the first must then equal. An empty `expect` states that the records stay
// as built.
struct Script {
  const char* name;
  float frameTime;
  std::function<void(SheetRun&)> play;  // ends with OK or Cancel
  std::intptr_t answer;
  std::function<void(CDskTbl&)> expect;  // the changes OK makes to the desk as built
  std::vector<std::string> seen;
  std::vector<std::string> boxes;
};

const std::vector<int> kNearRadios = {1117, 1120};
// Starts with the colon and blank that the recorder puts between caption and text.
const std::string kNotANumber = ": Please enter a number. (warning)";

// Gives the state as a word, so it can stand among the other notes of a script.
std::string Enabled(CDialog& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() ? "on" : "off"; }

TEST_F(SceneOptionsTest, ScriptsOfInputChangeTheRecordsTheyNameAndCancelChangesNothing) {
  const std::vector<Script> scripts = {
      {"automatic planes show the scene's extent and stay 0", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         // The first camera stores 0 for both planes. The fields show the scene's extent instead
         // and are disabled, and OK must not write 2.5 or 900 into the record.
         r.seen = {page.GetDlgItemText(1115), Enabled(page, 1115), page.GetDlgItemText(1123), Enabled(page, 1123)};
         r.Ok();
       },
       IDOK, [](CDskTbl&) {}, {"2.5", "off", "900", "off"}, {}},
      {"a manual near plane of 0 becomes 1 as soon as the page is read", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         SheetRun::Select(page, 1111, 1);
         page.SetDlgItemText(1115, "0");
         // The second camera is manual already; choosing the same radio again just makes the page
         // read its fields, so the 1 appears before OK.
         SheetRun::Choose(page, 1120, {1117, 1120});
         r.seen = {page.GetDlgItemText(1115)};
         r.Ok();
       },
       IDOK, [](CDskTbl& d) { d.Records<camera>(d.cameraEntry)[1].nearClip = 1; }, {"1"}, {}},
      {"both manual with far before near: far becomes near, with a warning", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         SheetRun::Select(page, 1111, 1);
         page.SetDlgItemText(1115, "10");
         // Far 5 lies before near 10 and is raised to 10; near stays as typed.
         page.SetDlgItemText(1123, "5");
         r.Ok();
       },
       IDOK,
       [](CDskTbl& d) {
         camera& c = d.Records<camera>(d.cameraEntry)[1];
         c.nearClip = 10;
         c.farClip = 10;
       },
       {}, {"WARNING: Far Clip Plane must be greater than Near! (warning)"}},
      {"far automatic: no check, the shown far never written", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         SheetRun::Select(page, 1111, 2);
         // 1000 lies beyond both the stored far plane of 500 and the shown 900. As far is
         // automatic, no warning comes and the stored 500 stays.
         page.SetDlgItemText(1115, "1000");
         r.Ok();
       },
       IDOK, [](CDskTbl& d) { d.Records<camera>(d.cameraEntry)[2].nearClip = 1000; }, {}, {}},
      {"fog far before fog near becomes fog near, with a warning", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         // The first camera has automatic planes, yet its fog range is still checked: far 100 is
         // raised to near 500.
         page.SetDlgItemText(1133, "500");
         page.SetDlgItemText(1136, "100");
         r.Ok();
       },
       IDOK,
       [](CDskTbl& d) {
         camera& c = d.Records<camera>(d.cameraEntry)[0];
         c.fogNear = 500;
         c.fogFar = 500;
       },
       {}, {"WARNING: Far Fog Range must be greater than Near! (warning)"}},
      {"set in current viewport on the third camera", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         SheetRun::Select(page, 1111, 2);
         SheetRun::Click(page, 1113);
         auto* list = dynamic_cast<CComboBox*>(page.GetDlgItem(1111));
         // A line starts with three characters, " * " for the current camera and blanks for the
         // others, so the old mark on "Front" must be gone as well.
         for (int i = 0; i < list->GetCount(); ++i) r.seen.push_back(list->GetLBText(i));
         r.Ok();
       },
       IDOK, [](CDskTbl& d) { d.view.currentCamera = 2; }, {"   Front", "   Side", " * Top"}, {}},
      {"a double click on a line makes its camera current", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         auto* list = dynamic_cast<CComboBox*>(page.GetDlgItem(1111));
         // The toolkit's double click on line 1, as the list box reports it.
         auto* box = dynamic_cast<wxListBox*>(list->GetWxWindow());
         // SetSelection raises no event in wxWidgets, so the double click is built by hand with
         // the line number and the list as its source.
         box->SetSelection(1);
         wxCommandEvent click(wxEVT_LISTBOX_DCLICK, box->GetId());
         click.SetInt(1);
         click.SetEventObject(box);
         box->ProcessWindowEvent(click);
         for (int i = 0; i < list->GetCount(); ++i) r.seen.push_back(list->GetLBText(i));
         r.Ok();
       },
       IDOK, [](CDskTbl& d) { d.view.currentCamera = 1; }, {"   Front", " * Side", "   Top"}, {}},
      {"a letter in the field of view: prompt, focus back, later fields as loaded", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         // Reading stops at this field. The 777 typed further on is not taken, and both it and the
         // radio fall back to the loaded values.
         page.SetDlgItemText(1114, "4x");
         page.SetDlgItemText(1133, "777");
         SheetRun::Choose(page, 1120, {1117, 1120});
         const bool focusBack = wxWindow::FindFocus() == page.GetDlgItem(1114)->GetWxWindow();
         r.seen = {focusBack ? "focus on the field" : "focus elsewhere", page.GetDlgItemText(1133),
                   std::to_string(page.IsDlgButtonChecked(1120))};
         // One prompt is expected for the whole script: the fields were reloaded, so this OK finds
         // a valid number.
         r.Ok();
       },
       IDOK, [](CDskTbl&) {}, {"focus on the field", "100", "0"}, {kNotANumber}},
      {"nan and inf are no numbers for a float field", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kCameras);
         page.SetDlgItemText(1114, "nan");
         r.Ok();
         // Puts a valid number back, so the second refusal can come from the fog field alone.
         page.SetDlgItemText(1114, "45");
         page.SetDlgItemText(1133, "-inf");
         r.Ok();
         r.Cancel();
       },
       IDCANCEL, [](CDskTbl&) {}, {}, {kNotANumber, kNotANumber}},
      {"objects: fill bits 0 show Solid disabled; Point and Solid forced", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kObjects);
         // Box has no fill bits: the force mark is clear, Solid is checked but disabled, and the
         // counts 12 and 8 are its faces and vertices.
         r.seen = {std::to_string(page.IsDlgButtonChecked(1116)), std::to_string(page.IsDlgButtonChecked(1006)),
                   Enabled(page, 1006), page.GetDlgItemText(1113), page.GetDlgItemText(1115)};
         page.CheckDlgButton(1116, 1);
         SheetRun::Click(page, 1116);
         SheetRun::Choose(page, 1008, {1006, 1007, 1008});
         // Ball already has fill bits 1, so it opens with force and Point checked and the radios
         // enabled.
         SheetRun::Select(page, 1111, 1);
         r.seen.push_back(std::to_string(page.IsDlgButtonChecked(1116)) +
                          std::to_string(page.IsDlgButtonChecked(1008)) + Enabled(page, 1008));
         SheetRun::Choose(page, 1006, {1006, 1007, 1008});
         r.Ok();
       },
       IDOK,
       [](CDskTbl& d) {
         auto objects = d.Records<object>(d.objectEntry);
         // The fill value sits one bit up: Point is 1, stored as 0x02, and Solid is 3, stored as
         // 0x06. Ball's transparent bit must survive the change.
         objects[0].flags = 0x02;
         objects[1].flags = 0x06 | objectflag::transparent;
       },
       {"0", "1", "off", "12", "8", "11on"}, {}},
      {"subtree on a dummy with mixed children: indeterminate, a click hides them all", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kNodes);
         CTreeCtrl& tree = SheetRun::Tree(page);
         // Items carry their node number; 1 is the dummy "Group".
         tree.SelectItem(SheetRun::FindItem(tree, tree.GetRootItem(), 1));
         SheetRun::Choose(page, 1144, {1143, 1144});
         // 2 is the indeterminate state: Box.1 is hidden and its siblings are not.
         r.seen = {page.GetDlgItemText(1139), std::to_string(page.IsDlgButtonChecked(1149))};
         // No mark is set beforehand, as the page itself moves the box from 2 to 1.
         SheetRun::Click(page, 1149);
         r.seen.push_back(std::to_string(page.IsDlgButtonChecked(1149)));
         r.Ok();
       },
       IDOK,
       [](CDskTbl& d) {
         auto nodes = d.Records<node>(d.nodeEntry);
         // Group and the nodes below it. Wheel, node 6, links back to Ball, so the walk has to end
         // there; Sun and Land stay visible.
         for (int n : {1, 2, 3, 4, 6}) nodes[n].flags |= nodeflag::hidden;
       },
       {"Group", "2", "1"}, {}},
      {"fixed priority writes distance squared and radius", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kNodes);
         // The page opens on the desk's current node, 3. Its depth key of 16 is shown as the
         // distance 4, locked until the priority is fixed.
         r.seen = {page.GetDlgItemText(1139), page.GetDlgItemText(1121), Enabled(page, 1121)};
         SheetRun::Click(page, 1118);
         page.SetDlgItemText(1121, "3");
         page.SetDlgItemText(1123, "7.5");
         r.seen.push_back(Enabled(page, 1121));
         r.Ok();
       },
       IDOK,
       [](CDskTbl& d) {
         node& n = d.Records<node>(d.nodeEntry)[3];
         n.flags |= nodeflag::fixedPriority;
         // The distance 3 is stored squared.
         n.depthKey = 9;
         n.radius = 7.5f;
       },
       {"Ball", "4", "off", "on"}, {}},
      {"frame time 40 opens on the default rate; OK stores 40", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kTiming);
         // 1000 / 40 gives the 25 frames per second shown.
         r.seen = {std::to_string(page.IsDlgButtonChecked(1112)), page.GetDlgItemText(1023)};
         r.Ok();
       },
       IDOK, [](CDskTbl&) {}, {"1", "25"}, {}},
      {"frame time 0 opens on a custom 1000 fps; a custom 50 stores 20", 0,
       [](SheetRun& r) {
         CDialog& page = r.Page(kTiming);
         // A frame time of 0 has no rate of its own and is shown as 1000; the 50 typed next is
         // stored as 1000 / 50 = 20.
         r.seen = {std::to_string(page.IsDlgButtonChecked(1113)), page.GetDlgItemText(1023)};
         page.SetDlgItemText(1023, "50");
         r.Ok();
       },
       IDOK, [](CDskTbl& d) { d.env.frameTime = 20; }, {"1", "1000"}, {}},
      {"default always stores 40", 0,
       [](SheetRun& r) {
         CDialog& page = r.Page(kTiming);
         // The desk starts at 0, so the stored 40 comes from the radio and not from the old value.
         SheetRun::Choose(page, 1112, {1112, 1113});
         r.Ok();
       },
       IDOK, [](CDskTbl& d) { d.env.frameTime = 40; }, {}, {}},
      {"custom rates of 0, below 0, nan and inf are refused like letters", 40,
       [](SheetRun& r) {
         CDialog& page = r.Page(kTiming);
         SheetRun::Choose(page, 1113, {1112, 1113});
         // 1e300 is finite as a double but too large for a float. Each of the five is refused with
         // one prompt, and the sheet stays open for the next.
         for (const char* rate : {"0", "-5", "nan", "inf", "1e300"}) {
           page.SetDlgItemText(1023, rate);
           r.Ok();
         }
         r.seen = {r.sheet->IsWindowVisible() ? "still open" : "closed"};
         r.Cancel();
       },
       IDCANCEL, [](CDskTbl&) {}, {"still open"},
       {kNotANumber, kNotANumber, kNotANumber, kNotANumber, kNotANumber}},
      {"changes on every page thrown away by Cancel", 40,
       [](SheetRun& r) {
         CDialog& cameras = r.Page(kCameras);
         // Each page gets a change before Cancel, and the desk must still equal one that was not
         // touched.
         cameras.SetDlgItemText(1114, "90");
         SheetRun::Click(cameras, 1113);
         CDialog& objects = r.Page(kObjects);
         objects.CheckDlgButton(1116, 1);
         SheetRun::Click(objects, 1116);
         CDialog& nodes = r.Page(kNodes);
         SheetRun::Click(nodes, 1149);
         CDialog& timing = r.Page(kTiming);
         // The desk is built with the rate check on, so clearing the box is a real change.
         timing.CheckDlgButton(1020, 0);
         SheetRun::Click(timing, 1020);
         r.Cancel();
       },
       IDCANCEL, [](CDskTbl&) {}, {}, {}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    // SetUp runs once for the whole table, so the selection a script leaves is forgotten here
    // before the next one opens its pages.
    g_cameraSelection = g_objectSelection = g_nodeSelection = 0xFFFF;
    auto desk = MakeDesk(3, 2, 9, script.frameTime);
    // Built with the same arguments, so after `expect` the two desks differ just by what the
    // script should change.
    auto expected = MakeDesk(3, 2, 9, script.frameTime);
    script.expect(*expected);
    EXPECT_EQ(RunSheet(*desk, script.play), script.answer);
    EXPECT_EQ(run.seen, script.seen);
    EXPECT_EQ(run.boxes, script.boxes);
    ExpectSameDesk(*desk, *expected);
  }
}

// Global, because the hook is a plain function and has no fixture to count in.
int g_refreshes = 0;
void CountRefresh() { ++g_refreshes; }

TEST_F(SceneOptionsTest, TheNodeTreeListsWhatTheFiltersLeaveAndEndsLoopsAndStrayLinks) {
  auto desk = MakeDesk();
  std::vector<std::string> trees;
  int imageCount = 0;
  SIZE imageSize{};
  EXPECT_EQ(RunSheet(*desk,
                     [&](SheetRun& r) {
                       CDialog& page = r.Page(kNodes);
                       CTreeCtrl& tree = SheetRun::Tree(page);
                       if (CImageList* images = tree.GetImageList(TVSIL_NORMAL)) {
                         imageCount = images->GetImageCount();
                         images->GetImageSize(imageSize);
                       }
                       // The list starts behind node 0, so "<World>" and its child "Lost" do not
                       // appear.
                       trees.push_back(SheetRun::Items(tree, tree.GetRootItem()));
                       trees.push_back(tree.GetItemText(tree.GetSelectedItem()));
                       // Leaf objects and terrains leave; an object with children stays blank.
                       page.CheckDlgButton(1148, 1);
                       // Ball keeps its place without a name because it had a child, while Box.1,
                       // Wheel and Land disappear.
                       SheetRun::Click(page, 1148);
                       trees.push_back(SheetRun::Items(tree, tree.GetRootItem()));
                       page.CheckDlgButton(1148, 0);
                       for (int box : {1145, 1147, 1146}) page.CheckDlgButton(box, 1);
                       // Three boxes are set but one click is sent; the page reads the filters
                       // together when it rebuilds the tree.
                       SheetRun::Click(page, 1146);
                       trees.push_back(SheetRun::Items(tree, tree.GetRootItem()));
                       r.Cancel();
                     }),
            IDCANCEL);
  EXPECT_EQ(imageCount, 16);
  EXPECT_EQ(imageSize.cx, 14);
  EXPECT_EQ(imageSize.cy, 14);
  // Box.1 is hidden and has image 12 where the visible Ball has 3. Wheel's link back to Ball and
  // Land's link to 200, past the nine records, both end the list.
  EXPECT_EQ(trees, (std::vector<std::string>{
                       "Group:2{Box.1:12,Ball:3{Wheel:3},Cam:0},Sun:1,Land:5",
                       "Ball",
                       "Group:2{:6,Cam:0},Sun:1",
                       ":6{Box.1:12,Ball:3{Wheel:3}},Land:5",
                   }));
}

TEST_F(SceneOptionsTest, TheNodesPageRefreshesTheTreeWindowOnlyWhenThereIsOne) {
  for (bool treeWindow : {false, true}) {
    SCOPED_TRACE(treeWindow ? "with a tree window" : "without one");
    g_refreshes = 0;
    // Null stands for no tree window; OK must then still store the hidden bit without a refresh.
    g_refreshHiddenHook = treeWindow ? &CountRefresh : nullptr;
    auto desk = MakeDesk();
    EXPECT_EQ(RunSheet(*desk,
                       [](SheetRun& r) {
                         SheetRun::Click(r.Page(kNodes), 1149);
                         r.Ok();
                       }),
              IDOK);
    EXPECT_EQ(g_refreshes, treeWindow ? 1 : 0);
    EXPECT_TRUE(desk->Records<node>(desk->nodeEntry)[3].flags & nodeflag::hidden);
  }
  // The hook is global and would keep counting in later tests.
  g_refreshHiddenHook = nullptr;
}

TEST_F(SceneOptionsTest, SelectionsAreRememberedOverRunsAndFallBackToTheFirstRecordInASmallerScene) {
  auto desk = MakeDesk();
  // Notes the name shown on each page and the selected tree item, visiting the pages in turn so
  // that they are set up.
  auto selected = [](SheetRun& r, std::vector<std::string>& seen) {
    CDialog& cameras = r.Page(kCameras);
    CDialog& objects = r.Page(kObjects);
    CDialog& nodes = r.Page(kNodes);
    CTreeCtrl& tree = SheetRun::Tree(nodes);
    // The selected item among the listed ones.
    HTREEITEM item = tree.GetSelectedItem();
    // An item counts if a search from the first one leads back to it. Node 0 is not in the tree,
    // so selecting it gives "no item".
    const bool listed = item && SheetRun::FindItem(tree, tree.GetRootItem(), tree.GetItemData(item)) == item;
    seen = {cameras.GetDlgItemText(1112), objects.GetDlgItemText(1119), nodes.GetDlgItemText(1139),
            listed ? tree.GetItemText(item) : "no item"};
  };
  std::vector<std::string> first, second, smaller, unset;
  EXPECT_EQ(RunSheet(*desk,
                     [&](SheetRun& r) {
                       SheetRun::Select(r.Page(kCameras), 1111, 2);
                       SheetRun::Select(r.Page(kObjects), 1111, 1);
                       CTreeCtrl& tree = SheetRun::Tree(r.Page(kNodes));
                       // Node 5 is "Sun".
                       tree.SelectItem(SheetRun::FindItem(tree, tree.GetRootItem(), 5));
                       selected(r, first);
                       r.Ok();
                     }),
            IDOK);
  // Opened without resetting the remembered selections, so it must show what the first run left.
  EXPECT_EQ(RunSheet(*desk,
                     [&](SheetRun& r) {
                       selected(r, second);
                       r.Cancel();
                     }),
            IDCANCEL);
  // One camera, one object, two nodes: the remembered 2, 1 and 5 name none of them.
  auto small = MakeDesk(1, 1, 2);
  EXPECT_EQ(RunSheet(*small,
                     [&](SheetRun& r) {
                       // The remembered numbers lie past the end of each list here, and the pages
                       // fall back to record 0.
                       selected(r, smaller);
                       r.Ok();
                     }),
            IDOK);
  // A desk with no current node and nothing remembered shows node 0.
  g_cameraSelection = g_objectSelection = g_nodeSelection = 0xFFFF;
  auto noCurrent = MakeDesk();
  // With nothing remembered the current node would decide; 0xFFFF takes that away too and leaves
  // node 0.
  noCurrent->view.currentNode = 0xFFFF;
  EXPECT_EQ(RunSheet(*noCurrent,
                     [&](SheetRun& r) {
                       selected(r, unset);
                       r.Cancel();
                     }),
            IDCANCEL);
  EXPECT_EQ(first, (std::vector<std::string>{"Top", "Ball", "Sun", "Sun"}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(smaller, (std::vector<std::string>{"Front", "Box", "<World>", "no item"}));
  EXPECT_EQ(unset, (std::vector<std::string>{"Front", "Box", "<World>", "no item"}));
  // OK on the smaller scene wrote its own records back, unchanged.
  auto expected = MakeDesk(1, 1, 2);
  ExpectSameDesk(*small, *expected);
}

TEST_F(SceneOptionsTest, TheTimingPagePlaysTheClipBesideTheProgramAndItsSpinRaisesTheRate) {
  auto desk = MakeDesk(3, 2, 9, 40);
  std::vector<std::string> seen;
  EXPECT_EQ(RunSheet(*desk,
                     [&](SheetRun& r) {
                       CDialog& page = r.Page(kTiming);
                       auto* clip = dynamic_cast<CAnimateCtrl*>(page.GetDlgItem(1141));
                       // A missing control counts as "still", so the test fails on the comparison
                       // and not on a null pointer.
                       seen.push_back(clip && clip->IsPlaying() ? "playing" : "still");
                       auto* spin = dynamic_cast<CSpinButtonCtrl*>(page.GetDlgItem(1115));
                       int lower = 0, upper = 0;
                       // The bounds are read and no arrow is pressed; the lower one of 1 keeps the
                       // spin away from a rate of 0, which the page refuses.
                       spin->GetRange(lower, upper);
                       seen.push_back(std::to_string(lower) + ".." + std::to_string(upper));
                       r.Cancel();
                     }),
            IDCANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{"playing", "1..1000"}));
}

}  // namespace
