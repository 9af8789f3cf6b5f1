// Printing to a PostScript file: a bus stream answers the print query with four vertical
// bands, each one page wide, and ghostscript finds four pages, one band each.
#include <filesystem>
#include <fstream>

#include <wx/prntbase.h>

#include "app/ports/port_fixture.h"
#include "imaging/image/image_buf.h"
#include "imaging/scratch_folder.h"
#include "platform/message_box.h"
#include "platform/heap.h"
#include "ui/command_ids.h"
#include "ui/common_dialogs.h"
#include "ui/dc.h"

namespace {

// Answers the view's print queries with a 1-byte picture of `bands` bands of `bandWidth`
// columns, red, green, blue and yellow through its palette.
class PrintStream : public BusStream {
 public:
  // Records the command id, then passes a new picture back through lParam, which holds the address
  // of the caller's CImageBuf pointer. The stream keeps no pointer of its own to the picture.
  // Returning 1 marks the query as answered, and anything but WM_COMMAND gets 0.
  int systemMessage(MSG* msg) override {
    if (msg->message != WM_COMMAND) return 0;
    queries.push_back(static_cast<unsigned>(msg->wParam));
    auto* picture = new CImageBuf;
    picture->bytesPerPixel = 1;
    picture->width = bandWidth * 4;
    picture->height = height;
    const std::size_t bytes = static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(height);
    // Uncleared memory will do because the loop below writes each byte.
    picture->pixels = static_cast<std::uint8_t*>(HeapAllocUncleared(bytes));
    // The remainder is the column and the division turns it into a band number, 0 to 3. With bands
    // of 50 columns the width is 200, so byte 330 is column 130 and gets index 2, blue. A band
    // width of 0 makes the byte count 0, and the loop never divides.
    for (std::size_t i = 0; i < bytes; ++i)
      picture->pixels[i] = static_cast<std::uint8_t>((i % static_cast<std::size_t>(picture->width)) / bandWidth);
    // Zeroed because only the first four entries, 12 bytes, are filled in.
    picture->palette = static_cast<std::uint8_t*>(HeapAllocZeroed(CImageBuf::kPaletteBytes));
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    std::memcpy(picture->palette, colours, sizeof colours);
    *reinterpret_cast<CImageBuf**>(msg->lParam) = picture;
    return 1;
  }
  int bandWidth = 0;
  int height = 0;
  std::vector<unsigned> queries;
};

// The colour at the centre of a binary PPM page.
std::vector<int> CentreOf(const std::string& path) {
  // A missing or malformed file leads to an empty result, which compares unequal to each expected
  // colour, so the page check fails without a crash.
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic;
  for (int* field : {&width, &height, &maxValue}) {
    while (in >> std::ws && in.peek() == '#') in.ignore(4096, '\n');  // comment lines
    in >> *field;
  }
  // Exactly one whitespace byte separates the header from the pixels. Skipping more could swallow
  // pixel bytes that happen to look like whitespace.
  in.get();
  if (magic != "P6" || width <= 0 || height <= 0) return {};
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // Three bytes per pixel, rows from the top: a 100 x 140 page gives (70 x 100 + 50) x 3 = 21150.
  const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * 3;
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

class ViewPrint : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the bus is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(bus->addStream("PRINT", stream.get(), "test"), 0);
    previousBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The installed handler captures this fixture, so it must be gone before the fixture is.
    SetMessageBoxHandler(previousBoxes_);
    PortTest::TearDown();
  }
  std::unique_ptr<PrintStream> stream = std::make_unique<PrintStream>();
  std::vector<std::string> boxes;

 private:
  MessageBoxHandler previousBoxes_;
};

TEST_F(ViewPrint, FourPageWideBandsPrintOnFourPages) {
  const std::string file = folder_->Path() + "/view_print.ps";
  // Stays installed for both the probe and the real job, so the two are planned for the same
  // output file and page size.
  const CommonDialogAnswerer saved = SetCommonDialogAnswerer([&](const CommonDialogRequest&) {
    CommonDialogAnswer answer;
    answer.result = IDOK;
    answer.printToFile = file;
    return answer;
  });
  // The page the job will have: at the picture's height a page holds this many columns,
  // and each band is that wide.
  CPrintInfo probe;
  ASSERT_TRUE(view->DoPreparePrinting(&probe));
  const int pageWidth = probe.GetPrinterDC()->GetDeviceCaps(HORZRES);
  const int pageHeight = probe.GetPrinterDC()->GetDeviceCaps(VERTRES);
  ASSERT_GT(pageWidth, 0);
  ASSERT_GT(pageHeight, 0);

  stream->height = 120;
  // A page of 2400 x 3300 gives 2400 x 120 / 3300 = 87 columns. Rounding down keeps a band from
  // being wider than its page.
  stream->bandWidth = pageWidth * stream->height / pageHeight;
  EXPECT_TRUE(view->OnFilePrint());
  SetCommonDialogAnswerer(saved);
  EXPECT_EQ(stream->queries, (std::vector<unsigned>{ID_FILE_PRINT_SETUP, ID_FILE_PRINT}))
      << "asked once to plan the pages and once to print them";
  EXPECT_EQ(view->previewing, 0u);
  EXPECT_TRUE(view->printBits.empty()) << "the print state is released after the job";

  // When this variable names a folder, the PostScript file is copied there, so it can be looked at
  // after the run.
  if (const char* keep = std::getenv("VXQ_TEST_KEEP"))
    std::filesystem::copy_file(file, std::string(keep) + "/view_print.ps",
                               std::filesystem::copy_options::overwrite_existing);
  std::string output;
  ASSERT_EQ(RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r12 -o " +
                           Quote(folder_->Path() + "/page%d.ppm") + " " + Quote(file),
                       &output),
            0)
      << output;
  const std::vector<std::vector<int>> expected = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int page = 1; page <= 4; ++page)
    EXPECT_EQ(CentreOf(folder_->Path() + "/page" + std::to_string(page) + ".ppm"), expected[page - 1])
        << "page " << page;
  EXPECT_FALSE(std::filesystem::exists(folder_->Path() + "/page5.ppm")) << "no blank fifth page";
}

TEST_F(ViewPrint, APreviewAsksForItsOwnPictureAndEndsWhenClosed) {
  stream->bandWidth = 50;
  stream->height = 120;
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  PumpFor(300);
  EXPECT_EQ(view->previewing, 1u);
  EXPECT_EQ(stream->queries, (std::vector<unsigned>{ID_FILE_PRINT_SETUP, ID_FILE_PRINT_PREVIEW}));
  // Close(true) does not let the frame veto. Top-level windows are deleted later from the event
  // loop, hence the second pumping before the state is checked.
  for (wxWindow* top : wxTopLevelWindows)
    if (dynamic_cast<wxPreviewFrame*>(top)) top->Close(true);
  PumpFor(300);
  EXPECT_EQ(view->previewing, 0u) << "closing the preview ends the job";
}

TEST_F(ViewPrint, WithoutAPictureOrAPrinterNothingIsPrinted) {
  int dialogs = 0;
  const CommonDialogAnswerer saved = SetCommonDialogAnswerer([&](const CommonDialogRequest&) {
    ++dialogs;
    CommonDialogAnswer answer;
    answer.result = IDOK;  // neither a printer nor a file chosen
    return answer;
  });
  // The query comes before the dialog, so without a stream the dialog count stays 0. The stream
  // object itself must survive the removal, as it is added again below.
  bus->deleteStream(stream.get());
  EXPECT_FALSE(view->OnFilePrint()) << "no stream answers the query";
  EXPECT_EQ(dialogs, 0);

  ASSERT_EQ(bus->addStream("PRINT", stream.get(), "test"), 0);
  stream->bandWidth = 10;
  stream->height = 10;
  const char* printer = std::getenv("PRINTER");
  // Copied into a string because the pointer from getenv may not stay valid once the variable is
  // unset.
  const std::string savedPrinter = printer ? printer : "";
  unsetenv("PRINTER");
  // A default printer may still be found without the variable, and then this part is left out so
  // that nothing is really printed.
  if (DefaultPrinterName().empty()) {
    EXPECT_FALSE(view->OnFilePrint());
    EXPECT_EQ(boxes, std::vector<std::string>{"Could not detect default printer..."});
  }
  if (!savedPrinter.empty()) setenv("PRINTER", savedPrinter.c_str(), 1);
  SetCommonDialogAnswerer(saved);
}

}  // namespace
