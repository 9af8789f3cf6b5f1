// A dialog with the controls that classes of their own take over (tree, spins, an
// animation panel, icon buttons, a list, a slider, a panel to paint), its resource file
// with a 16-image strip of 14 x 14 node images and two icons, and helpers for input and
// the screen.
#pragma once

#include <wx/image.h>
#include <wx/uiaction.h>

#include <sstream>
#include <string>
#include <vector>

#include "imaging/scratch_folder.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/gui_fixture.h"

namespace gui_test {

constexpr const char* kControlResources = R"(<?xml version="1.0"?>
<resource>
  <object class="wxDialog" name="400">
    <title>Controls</title>
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTreeCtrl" name="1142"><size>220,160</size>
        <style>wxTR_HAS_BUTTONS|wxTR_LINES_AT_ROOT</style></object></object>
      <object class="sizeritem"><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>
        <object class="sizeritem"><object class="wxTextCtrl" name="1023"/></object>
        <object class="sizeritem"><object class="wxSpinButton" name="1115"><style>wxSP_VERTICAL</style></object></object>
        <object class="sizeritem"><object class="wxButton" name="1175"><label>&lt;</label></object></object>
        <object class="sizeritem"><object class="wxButton" name="1176"><label>&gt;</label></object></object>
      </object></object>
      <object class="sizeritem"><object class="wxPanel" name="1141"><size>100,80</size></object></object>
      <object class="sizeritem"><object class="wxChoice" name="1194"/></object>
      <object class="sizeritem"><object class="wxSlider" name="1001"><min>0</min><max>1</max><style>wxSL_HORIZONTAL</style></object></object>
      <object class="sizeritem"><object class="wxPanel" name="1186"><size>60,40</size></object></object>
      <object class="sizeritem"><object class="wxButton" name="1"><label>OK</label></object></object>
      <object class="sizeritem"><object class="wxButton" name="2"><label>Cancel</label></object></object>
    </object>
  </object>
  <object class="wxBitmap" name="125">nodes.bmp</object>
  <object class="wxIcon" name="179">left.bmp</object>
  <object class="wxBitmap" name="180">right.bmp</object>
</resource>
)";

constexpr int kTree = 1142;
constexpr int kBuddy = 1023;
constexpr int kSpin = 1115;
constexpr int kAnimation = 1141;
constexpr int kLess = 1175;
constexpr int kMore = 1176;
constexpr int kList = 1194;
constexpr int kSlider = 1001;
constexpr int kCanvas = 1186;

// The window tests' application with the controls' resource file current.
class ControlsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WriteImages();
    const std::string path = folder_->Path() + "/controls.xrc";
    std::ofstream(path) << kControlResources;
    ASSERT_TRUE(controls_.Load(path));
    AfxSetResourceFile(&controls_);
  }

  // Node images: 16 of 14 x 14, image k filled with grey level 15 k, a green top-left
  // corner of 4 x 4; icons of 16 x 16 in red and blue.
  void WriteImages() {
    wxImage strip(16 * 14, 14);
    for (int x = 0; x < strip.GetWidth(); ++x) {
      for (int y = 0; y < 14; ++y) {
        const unsigned char level = static_cast<unsigned char>(15 * (x / 14));
        if (x % 14 < 4 && y < 4) {
          strip.SetRGB(x, y, 0, 255, 0);
        } else {
          strip.SetRGB(x, y, level, level, level);
        }
      }
    }
    ASSERT_TRUE(strip.SaveFile(wxString::FromUTF8(folder_->Path() + "/nodes.bmp"), wxBITMAP_TYPE_BMP));
    const struct {
      const char* name;
      unsigned char r, g, b;
    } icons[] = {{"left.bmp", 255, 0, 0}, {"right.bmp", 0, 0, 255}};
    for (const auto& icon : icons) {
      wxImage image(16, 16);
      image.SetRGB(wxRect(0, 0, 16, 16), icon.r, icon.g, icon.b);
      ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(folder_->Path() + "/" + icon.name), wxBITMAP_TYPE_BMP));
    }
  }

  // Makes `dialog` from template `id` over the test's frame and shows it.
  void ShowDialog(CDialog& dialog, unsigned id = 400) {
    ASSERT_TRUE(dialog.Create(id, frame_));
    dialog.ShowWindow(SW_SHOW);
    PumpFor(200);
  }

  // A click (or a right click) at a client point of `window`, through XTest.
  void ClickAt(CWnd& window, POINT client, int button = wxMOUSE_BTN_LEFT) {
    const POINT screen = window.ClientToScreen(client);
    wxUIActionSimulator input;
    input.MouseMove(screen.x, screen.y);
    PumpFor(30);
    input.MouseClick(button);
    PumpFor(100);
  }

  // The colour of the screen at a client point of `window`, "#RRGGBB", as ImageMagick
  // reads it from the X server.
  static std::string ScreenColourAt(CWnd& window, POINT client) {
    const std::vector<std::string> colours = ScreenColours(window, RECT{client.x, client.y, client.x + 1, client.y + 1});
    return colours.empty() ? std::string() : colours.front();
  }

  // The colours of a client rectangle of `window` on the screen, row by row.
  static std::vector<std::string> ScreenColours(CWnd& window, const RECT& area) {
    const POINT origin = window.ClientToScreen(POINT{area.left, area.top});
    struct Tools : ScratchFolder {
      using ScratchFolder::Run;
    };
    std::string output;
    Tools::Run("import -window root -crop " + std::to_string(area.right - area.left) + "x" +
                   std::to_string(area.bottom - area.top) + "+" + std::to_string(origin.x) + "+" +
                   std::to_string(origin.y) + " +repage -depth 8 txt:-",
               &output);
    std::vector<std::string> colours;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t hash = line.find(" #");
      if (!line.empty() && line[0] != '#' && hash != std::string::npos) colours.push_back(line.substr(hash + 1, 7));
    }
    return colours;
  }

  CResourceFile controls_;
};

// The controls' dialog; the test's classes take its controls over in DoDataExchange.
class ControlsDialog : public CDialog {
 public:
  explicit ControlsDialog(CWnd* parent) : CDialog(400, parent) {}
  std::function<void(CDataExchange*)> exchange;
  void DoDataExchange(CDataExchange* dx) override {
    if (exchange) exchange(dx);
  }
};

}  // namespace gui_test
