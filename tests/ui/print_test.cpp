// Printing to a PostScript file, judged by ghostscript.
#include <algorithm>
#include <filesystem>

#include <wx/prntbase.h>

#include "imaging/scratch_folder.h"
#include "platform/message_box.h"
#include "ui/common_dialogs.h"
#include "ui/command_ids.h"
#include "ui/dc.h"
#include "ui/ui_trace.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;

namespace {

// The using-declaration makes Run a public name of Tools, so that the free function PixelAt and
// the tests can call Tools::Run without a folder object.
struct Tools : ScratchFolder {
  using ScratchFolder::Run;
};

// A device's page size in its pixels and its resolution, as GetDeviceCaps tells them.
struct PageCaps {
  // All zeros stands for no device. ExpectPaperPage rejects that state, because it asserts that
  // both resolutions are above 0.
  int width = 0, height = 0, ppiX = 0, ppiY = 0;
  bool operator==(const PageCaps& o) const {
    return width == o.width && height == o.height && ppiX == o.ppiX && ppiY == o.ppiY;
  }
};

// googletest uses this operator to print both sides when two PageCaps differ, and ExpectPaperPage
// streams it into its own messages.
std::ostream& operator<<(std::ostream& out, const PageCaps& c) {
  return out << c.width << " x " << c.height << " at " << c.ppiX << " x " << c.ppiY << " ppi";
}

// A null device gives the all-zero PageCaps, so a missing printer DC shows up as a failed
// expectation and not as a crash inside a view callback.
PageCaps CapsOf(const CDC* dc) {
  if (!dc) return PageCaps{};
  return {dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES), dc->GetDeviceCaps(LOGPIXELSX),
          dc->GetDeviceCaps(LOGPIXELSY)};
}

// A paper page (A4 or Letter), not the screen: 8.27 to 8.5 inches by 11 to 11.7.
void ExpectPaperPage(const PageCaps& caps) {
  // These two assertions guard the divisions below. ASSERT leaves only this helper, so the calling
  // test goes on with its other checks.
  ASSERT_GT(caps.ppiX, 0) << caps;
  ASSERT_GT(caps.ppiY, 0) << caps;
  const double inchesWide = static_cast<double>(caps.width) / caps.ppiX;
  const double inchesHigh = static_cast<double>(caps.height) / caps.ppiY;
  // One window covers both papers: A4 is about 8.27 by 11.69 inches and Letter 8.5 by 11. A
  // landscape page fails, since its width would be 11 inches or more.
  EXPECT_TRUE(inchesWide > 8.2 && inchesWide < 8.6 && inchesHigh > 10.9 && inchesHigh < 11.8) << caps;
}

// Two pages; a 64 x 64 picture over the top third of each: red over green, then blue.
// The printer's page is noted as the job is prepared, begun and printed.
class PrintingView : public gui_test::RecordingView {
 public:
  // The page count is set before DoPreparePrinting so that the dialog request can carry it; the
  // first test expects toPage to be 2. The printer DC is read only after success, so a refused job
  // leaves prepared at zeros.
  bool OnPreparePrinting(CPrintInfo* info) override {
    info->SetMaxPage(2);
    if (!DoPreparePrinting(info)) return false;
    prepared = CapsOf(info->GetPrinterDC());
    return true;
  }
  // Kept apart from prepared so that the tests can compare the page known at planning time with
  // the one the job really starts on.
  void OnBeginPrinting(CDC* dc, CPrintInfo*) override { begun = CapsOf(dc); }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    // Overwritten on each page, so after the job it holds the drawing rectangle of the last page
    // printed.
    printed = info->m_rectDraw;
    dib::InfoHeader header;
    header.width = 64;
    header.height = 64;
    header.bitCount = 24;
    // A row takes 64 * 3 = 192 bytes, already a multiple of 4, so the buffer holds 192 * 64 =
    // 12288 bytes. It starts zeroed, and one channel per pixel is then raised to 255, which gives
    // pure colours.
    std::vector<std::uint8_t> bits(dib::RowStride(64, 24) * 64);
    for (int stored = 0; stored < 64; ++stored) {
      // With a positive height, row 0 in memory is the bottom line of the picture, so stored rows
      // 32 to 63 are its upper half.
      const bool upper = stored >= 32;  // bottom-up rows
      for (int x = 0; x < 64; ++x) {
        std::uint8_t* p = &bits[stored * dib::RowStride(64, 24) + x * 3];
        // A 24-bit pixel is stored blue, green, red: p[0] makes page 2 blue, while on page 1 p[2]
        // makes the upper half red and p[1] the lower half green.
        if (info->m_nCurPage == 2) {
          p[0] = 255;
        } else {
          (upper ? p[2] : p[1]) = 255;
        }
      }
    }
    const RECT& page = info->m_rectDraw;
    // The picture is stretched to the full width and a third of the height. On page 1 red
    // therefore fills the top sixth, green the next sixth, and the rest stays white.
    dc->StretchDIBits(0, 0, page.right, page.bottom / 3, 0, 0, 64, 64, bits.data(), header);
  }
  PageCaps prepared, begun;
  RECT printed{};
};

// Crops one pixel with ImageMagick and reads its colour from the text output, as "#RRGGBB". The
// search is for a space and a hash because the output's header line itself begins with a hash.
// Without a match the whole output is returned, so the failed comparison shows what the tool said.
std::string PixelAt(const std::string& picture, int x, int y) {
  std::string output;
  Tools::Run("convert " + Quote(picture) + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                 " +repage txt:-",
             &output);
  const std::size_t hash = output.find(" #");
  return hash == std::string::npos ? output : output.substr(hash + 1, 7);
}

}  // namespace

// Runs a whole print job with a scripted dialog, renders the file with ghostscript, then checks
// page count, colours and page size against what the view noted.
TEST_F(GuiTest, PagesPrintToAPostScriptFile) {
  const std::string file = folder_->Path() + "/print.ps";
  // The call returns the answerer that was in place, which is put back once the job is done. The
  // lambda refers to the local file name, so it must not stay installed after this test.
  const CommonDialogAnswerer saved = SetCommonDialogAnswerer([&](const CommonDialogRequest& request) {
    EXPECT_EQ(request.kind, CommonDialogKind::Print);
    EXPECT_EQ(request.toPage, 2);
    CommonDialogAnswer answer;
    answer.result = IDOK;
    answer.printToFile = file;
    return answer;
  });
  PrintingView* view = new PrintingView;
  ASSERT_TRUE(view->Create(frame_, 1234));
  EXPECT_TRUE(view->OnFilePrint());
  SetCommonDialogAnswerer(saved);
  // The notes are copied out before DestroyWindow, and the view is not touched after it.
  const PageCaps prepared = view->prepared;
  const PageCaps begun = view->begun;
  const RECT printed = view->printed;
  view->DestroyWindow();

  std::string output;
  // The %d in the output name gives each page its own picture, numbered from 1, at 36 pixels to
  // the inch. A failed run stops the test here, as the checks below need the pictures.
  ASSERT_EQ(Tools::Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -o " +
                           Quote(folder_->Path() + "/page%d.png") + " " + Quote(file),
                       &output),
            0)
      << output;
  // When the variable is set, it names an existing folder that receives the PostScript file for
  // inspection; a copy from an earlier run is replaced.
  if (const char* keep = std::getenv("VXQ_TEST_KEEP")) {
    std::filesystem::copy_file(file, std::string(keep) + "/print.ps",
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string page1 = folder_->Path() + "/page1.png";
  const std::string page2 = folder_->Path() + "/page2.png";
  ASSERT_TRUE(std::filesystem::exists(page2));
  // Page 2 existing and page 3 missing together prove that SetMaxPage(2) limited the job to
  // exactly two pages.
  EXPECT_FALSE(std::filesystem::exists(folder_->Path() + "/page3.png"));
  Tools::Run("identify -format '%w %h' " + Quote(page1), &output);
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(output.c_str(), "%d %d", &width, &height), 2) << output;
  // The samples lie in the middle of each band. A Letter page is 306 x 396 pixels here: red ends
  // at row 66 and green at row 132, so rows 33, 99 and 264 hit red, green and bare paper.
  EXPECT_EQ(PixelAt(page1, width / 2, height / 12), "#FF0000");
  EXPECT_EQ(PixelAt(page1, width / 2, height / 4), "#00FF00");
  EXPECT_EQ(PixelAt(page1, width / 2, height * 2 / 3), "#FFFFFF");
  EXPECT_EQ(PixelAt(page2, width / 2, height / 12), "#0000FF");
  EXPECT_EQ(PixelAt(page2, width / 2, height / 4), "#0000FF");

  // The page size known while the job was planned is the page ghostscript rendered.
  ExpectPaperPage(prepared);
  EXPECT_EQ(begun, prepared);
  EXPECT_EQ(printed.right, prepared.width);
  EXPECT_EQ(printed.bottom, prepared.height);
  // Converts device pixels to the 36 ppi of the pictures: 5100 pixels at 600 ppi give 5100 * 36 /
  // 600 = 306. One pixel of slack allows for rounding.
  EXPECT_NEAR(width, prepared.width * 36.0 / prepared.ppiX, 1.0);
  EXPECT_NEAR(height, prepared.height * 36.0 / prepared.ppiY, 1.0);
}

namespace {

// Records the printing steps a preview runs.
class PreviewingView : public PrintingView {
 public:
  // This replaces the base version without calling it, so begun has to be noted here as well.
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
    steps.push_back("begin");
    preview = info->m_bPreview;
    begun = CapsOf(dc);
  }
  // The step is logged before the base class draws, and the page number is part of it, so the
  // tests can check which page came first.
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    steps.push_back("page " + std::to_string(info->m_nCurPage));
    PrintingView::OnPrint(dc, info);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { steps.push_back("end"); }
  std::vector<std::string> steps;
  bool preview = false;
};

}  // namespace

// Opens a preview through the menu command, checks that the job begins and stays open while the
// preview shows, then closes the frame and expects the job to end.
TEST_F(GuiTest, PreviewDrawsPagesWithoutAPrintDialogAndEndsWhenClosed) {
  int dialogs = 0;
  // Counts requests so that the test can prove that none was made.
  const CommonDialogAnswerer saved = SetCommonDialogAnswerer([&](const CommonDialogRequest&) {
    ++dialogs;
    return CommonDialogAnswer{};
  });
  PreviewingView* view = new PreviewingView;
  ASSERT_TRUE(view->Create(frame_, 1234));
  ASSERT_TRUE(view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0) == 0);
  PumpFor(300);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(view->preview);
  // Asserted because the next lines index the first two steps. More steps are allowed, as a
  // preview may draw pages again.
  ASSERT_GE(view->steps.size(), 2u);
  EXPECT_EQ(view->steps[0], "begin");
  EXPECT_EQ(view->steps[1], "page 1");
  ExpectPaperPage(view->prepared);
  EXPECT_EQ(view->begun, view->prepared) << "the printer's page, as when printing";

  wxWindow* previewFrame = nullptr;
  // The test has no pointer to the preview window, so it is looked up by type among wxWidgets'
  // top-level windows.
  for (wxWindow* top : wxTopLevelWindows) {
    if (dynamic_cast<wxPreviewFrame*>(top)) previewFrame = top;
  }
  ASSERT_NE(previewFrame, nullptr);
  EXPECT_EQ(std::count(view->steps.begin(), view->steps.end(), "end"), 0) << "not while it shows";
  // The argument true forces the close, so that a handler cannot veto it. The pump then lets the
  // closing finish before the last step is read.
  previewFrame->Close(true);
  PumpFor(300);
  EXPECT_EQ(view->steps.back(), "end") << "closing the preview ends the job";
  SetCommonDialogAnswerer(saved);
  view->DestroyWindow();
}

namespace {

// Global because RecordTrace is a plain function without captures; the test empties it before
// installing the hook.
std::vector<std::string> g_traceLines;
void RecordTrace(const std::string& line) { g_traceLines.push_back(line); }

}  // namespace

TEST_F(GuiTest, PrintingWithoutPrinterOrFileIsRefusedWhenThereIsNoDefaultPrinter) {
  const char* printer = std::getenv("PRINTER");
  // Copied into a string because the pointer from getenv may not stay valid once unsetenv changes
  // the environment.
  const std::string savedPrinter = printer ? printer : "";
  unsetenv("PRINTER");
  // Taking PRINTER away may still leave a system default, and then the refusal cannot be provoked.
  // The skip comes before any hook or answerer is installed.
  if (!DefaultPrinterName().empty()) GTEST_SKIP() << "this machine has a default printer";
  const CommonDialogAnswerer saved = SetCommonDialogAnswerer([](const CommonDialogRequest&) {
    CommonDialogAnswer answer;
    answer.result = IDOK;  // neither a printer nor a file chosen
    return answer;
  });
  g_traceLines.clear();
  SetUiTraceHook(RecordTrace);
  PreviewingView* view = new PreviewingView;
  ASSERT_TRUE(view->Create(frame_, 1234));
  EXPECT_FALSE(view->OnFilePrint());
  ClearUiTraceHook(RecordTrace);
  SetCommonDialogAnswerer(saved);
  if (!savedPrinter.empty()) setenv("PRINTER", savedPrinter.c_str(), 1);
  EXPECT_TRUE(view->steps.empty()) << "no page was drawn";
  // Compares the whole list, so a second trace line would fail the test as surely as a missing
  // one.
  EXPECT_EQ(g_traceLines, (std::vector<std::string>{"No default printer: printing refused\n"}));
  view->DestroyWindow();
}
