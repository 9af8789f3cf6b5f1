// Controls of a dialog's resource taken over by the layer's classes: a drop-down list
// and a slider worked from code and by the user, and a plain panel that paints a bitmap,
// takes clicks and sizes and shows its own cursor. Needs a display (label gui).
#include <wx/choice.h>
#include <wx/slider.h>

#include <cstdint>
#include <utility>

#include "ui/combo_box.h"
#include "ui/controls_fixture.h"
#include "ui/dc.h"
#include "ui/input_state.h"
#include "ui/key_mapping.h"
#include "ui/slider_ctrl.h"

namespace gui_test {
namespace {

// Paints two pixels, red beside blue, stretched over its client area; records clicks
// and sizes, and shows the hand while `hand` is set.
class Canvas : public CWnd {
 public:
  Canvas() {
    AddMessage(WM_PAINT, [this](WPARAM, LPARAM) {
      // Each value is 0x00RRGGBB, the 32-bit DIB layout: red first, then blue.
      static const std::uint32_t kPixels[] = {0x00FF0000, 0x000000FF};
      dib::InfoHeader header;
      header.width = 2;
      // A negative height marks a bitmap whose rows run from the top down.
      header.height = -1;
      header.bitCount = 32;
      CPaintDC dc(this);
      // The client size is read at each paint, so the picture follows a resize: at a width of 80
      // the seam falls at x = 40.
      const RECT client = GetClientRect();
      dc.StretchDIBits(0, 0, client.right, client.bottom, 0, 0, 2, 1, kPixels, header);
      return LRESULT{0};
    });
    AddMessage(WM_LBUTTONUP, [this](WPARAM, LPARAM lParam) {
      clicks.push_back(PointFromLParam(lParam));
      return LRESULT{0};
    });
    AddMessage(WM_SIZE, [this](WPARAM, LPARAM lParam) {
      // WM_SIZE packs width and height as a point packs x and y, so a size of 80 by 30 is stored
      // as {80, 30}.
      sizes.push_back(PointFromLParam(lParam));
      return LRESULT{0};
    });
    AddMessage(WM_SETCURSOR, [this](WPARAM wParam, LPARAM lParam) {
      // Noted before the branch, so the request is recorded whether this handler answers it or
      // DefWindowProc does.
      cursorAsks.push_back({reinterpret_cast<HWND>(wParam), lParam});
      if (!hand) return DefWindowProc(WM_SETCURSOR, wParam, lParam);
      SetCursor(LoadCursor(nullptr, IDC_HAND));
      // A nonzero answer says the cursor has been set, which ends the handling of WM_SETCURSOR.
      return LRESULT{1};
    });
  }
  bool hand = true;
  std::vector<POINT> clicks;
  std::vector<POINT> sizes;
  std::vector<std::pair<HWND, LPARAM>> cursorAsks;
};

// Ties the three members to the resource's controls through the data exchange, then records what
// the controls tell their parent. Both records stay empty while a test changes the controls from
// code.
class CommonControlsDialog : public ControlsDialog {
 public:
  explicit CommonControlsDialog(CWnd* parent) : ControlsDialog(parent) {
    exchange = [this](CDataExchange* dx) {
      DDX_Control(dx, kList, list);
      DDX_Control(dx, kSlider, slider);
      DDX_Control(dx, kCanvas, canvas);
    };
    // The selection is read inside the handler, so the record holds the choice as the dialog would
    // see it at that moment.
    AddNotify(kList, CBN_SELCHANGE, [this] { selections.push_back(list.GetCurSel()); });
    AddMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM lParam) {
      // WM_HSCROLL names its sender in lParam. A scroll from elsewhere is stored with position -1,
      // which the slider's tests would not take for a real one.
      const bool fromSlider = reinterpret_cast<HWND>(lParam) == slider.GetSafeHwnd();
      scrolls.push_back({LOWORD(wParam), fromSlider ? slider.GetPos() : -1});
      return LRESULT{0};
    });
  }
  CComboBox list;
  CSliderCtrl slider;
  Canvas canvas;
  std::vector<int> selections;
  std::vector<std::pair<unsigned, int>> scrolls;  // code, position read
};

class CommonControlsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // A skip or a failed ASSERT in the base SetUp returns only from that function, so it is
    // checked here before `frame_` is used as a parent.
    if (IsSkipped() || HasFatalFailure()) return;
    dialog_ = std::make_unique<CommonControlsDialog>(frame_);
    ShowDialog(*dialog_);
  }
  void TearDown() override {
    // The dialog goes first, while its parent frame still exists.
    dialog_.reset();
    ControlsTest::TearDown();
  }

  std::unique_ptr<CommonControlsDialog> dialog_;
};

TEST_F(CommonControlsTest, AListIsFilledAndSelectedFromCodeAndTellsOnlyTheUsersChoice) {
  CComboBox& list = dialog_->list;
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurSel(), CB_ERR);
  EXPECT_EQ(list.AddString("alpha"), 0);
  EXPECT_EQ(list.AddString("beta"), 1);
  EXPECT_EQ(list.AddString("gamma"), 2);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetLBText(1), "beta");
  EXPECT_EQ(list.GetLBText(3), "");
  // The rows build on each other: index 3 is past the end and also clears the 2 chosen before it,
  // and -1 clears the 0. Clearing answers CB_ERR too, so that answer alone does not tell a refusal
  // from a wanted clearing.
  const struct {
    int index;
    int answer;
    int selected;
  } selections[] = {{2, 2, 2}, {3, CB_ERR, CB_ERR}, {0, 0, 0}, {-1, CB_ERR, CB_ERR}, {-7, CB_ERR, CB_ERR}};
  for (const auto& c : selections) {
    EXPECT_EQ(list.SetCurSel(c.index), c.answer) << c.index;
    EXPECT_EQ(list.GetCurSel(), c.selected) << c.index;
  }
  EXPECT_TRUE(dialog_->selections.empty()) << "changes from code tell nothing";

  auto* choice = dynamic_cast<wxChoice*>(list.GetWxWindow());
  ASSERT_NE(choice, nullptr);
  // SetSelection sends no event in wx, so the user's choice is imitated in two steps: the
  // control's state first, then the event that the handler answers by reading that state.
  choice->SetSelection(1);
  wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
  chosen.SetEventObject(choice);
  chosen.SetInt(1);
  choice->HandleWindowEvent(chosen);
  EXPECT_EQ(dialog_->selections, std::vector<int>{1});

  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurSel(), CB_ERR);
  // With no control behind it, the object answers CB_ERR, not a count of 0 or an index.
  CComboBox detached;
  EXPECT_EQ(detached.AddString("x"), CB_ERR);
  EXPECT_EQ(detached.GetCount(), CB_ERR);
  EXPECT_EQ(detached.SetCurSel(0), CB_ERR);
}

TEST_F(CommonControlsTest, ASliderKeepsItsPositionInItsRangeAndTellsTheUsersMoves) {
  CSliderCtrl& slider = dialog_->slider;
  slider.SetRange(0, 10);
  EXPECT_EQ(slider.GetRangeMin(), 0);
  EXPECT_EQ(slider.GetRangeMax(), 10);
  // Positions outside 0 to 10 are held at the nearer end: 20 becomes 10 and -3 becomes 0.
  const std::pair<int, int> positions[] = {{4, 4}, {20, 10}, {-3, 0}};  // wanted, kept
  for (const auto& [wanted, kept] : positions) {
    slider.SetPos(wanted);
    EXPECT_EQ(slider.GetPos(), kept) << wanted;
  }
  // The loop left the position at 0, below the new minimum, so it has to move up to 2.
  slider.SetRange(2, 5);
  EXPECT_EQ(slider.GetPos(), 2) << "the position follows the range";
  slider.SetTicFreq(1);
  // A tick is accepted only within the range: 3 lies in 2 to 5, 9 does not.
  EXPECT_TRUE(slider.SetTic(3));
  EXPECT_FALSE(slider.SetTic(9));
  slider.ClearTics();
  EXPECT_TRUE(dialog_->scrolls.empty()) << "changes from code tell nothing";

  auto* control = dynamic_cast<wxSlider*>(slider.GetWxWindow());
  ASSERT_NE(control, nullptr);
  // SetValue sends no event either; the value is set first because the scroll handler reads the
  // position from the slider, not from the event.
  control->SetValue(4);
  wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, control->GetId(), 4, wxHORIZONTAL);
  drag.SetEventObject(control);
  control->HandleWindowEvent(drag);
  ASSERT_FALSE(dialog_->scrolls.empty());
  EXPECT_EQ(dialog_->scrolls.front(), (std::pair<unsigned, int>{SB_THUMBTRACK, 4}));
}

TEST_F(CommonControlsTest, ATakenOverPanelPaintsItsBitmapTakesClicksAndSizesAndShowsItsCursor) {
  Canvas& canvas = dialog_->canvas;
  canvas.Invalidate();
  PumpFor(200);
  // The two probes fit a panel whose seam lies between x = 10 and x = 50; a much wider or narrower
  // one in the resource would break them.
  EXPECT_EQ(ScreenColourAt(canvas, POINT{10, 20}), "#FF0000");
  EXPECT_EQ(ScreenColourAt(canvas, POINT{50, 20}), "#0000FF");

  const RECT place = canvas.GetWindowRect();
  // GetWindowRect is in screen coordinates but MoveWindow takes the parent's client coordinates;
  // without the conversion the panel would jump.
  const POINT corner = dialog_->ScreenToClient(POINT{place.left, place.top});
  canvas.MoveWindow(corner.x, corner.y, 80, 30);
  PumpFor(200);
  ASSERT_FALSE(canvas.sizes.empty());
  // Layout may have sent sizes earlier, so the last one is compared.
  EXPECT_EQ(canvas.sizes.back().x, 80);
  EXPECT_EQ(canvas.sizes.back().y, 30);
  EXPECT_EQ(ScreenColourAt(canvas, POINT{70, 15}), "#0000FF") << "painted anew at its new size";

  ClickAt(canvas, POINT{5, 6});
  ASSERT_EQ(canvas.clicks.size(), 1u);
  EXPECT_EQ(canvas.clicks[0].x, 5);
  EXPECT_EQ(canvas.clicks[0].y, 6);
  ASSERT_FALSE(canvas.cursorAsks.empty()) << "the pointer came over the panel";
  EXPECT_EQ(canvas.cursorAsks.back().first, canvas.GetSafeHwnd());
  // The low word holds the hit-test result, the high word the mouse message that led to the
  // request.
  EXPECT_EQ(canvas.cursorAsks.back().second, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  EXPECT_TRUE(canvas.GetWxWindow()->GetCursor().IsOk());

  // A handler that leaves the cursor to DefWindowProc gives the panel its own back.
  canvas.hand = false;
  // A point other than the first click's makes the pointer move, so the panel is asked for its
  // cursor again.
  ClickAt(canvas, POINT{20, 10});
  EXPECT_FALSE(canvas.GetWxWindow()->GetCursor().IsOk());
  EXPECT_EQ(LoadCursor(nullptr, 1), nullptr) << "no such system cursor";
}

}  // namespace
}  // namespace gui_test
