// The web pages of saved objects, loaded in headless chromium with a stand-in viewer
// script that writes its arguments, the strip it loaded and any script error into the
// page; the viewer files, the page title and the escaping; the preview opened through
// xdg-open.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "authoring/page_escape.h"
#include "authoring/path_functions.h"
#include "authoring/web_page.h"
#include "authoring_fixture.h"
#include "common/scoped_env.h"
#include "common/stand_in_viewer.h"
#include "platform/clock.h"

namespace {

// A file URL of a local path: every byte but the unreserved ones and '/' percent-encoded.
std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (char segment : path) {
    if (segment == '/') url += '/';
    else url += UrlSegment(std::string(1, segment));
  }
  return url;
}

// Tests that look at a page in the browser chain the helpers: PutViewerFiles, MakeSeries, Publish,
// then Browse on the page written. The last two tests skip Publish and drive the linked stream
// directly.
class WebPageTest : public AuthoringTest {
 protected:
  void SetUp() override {
    ProfileWriteInt("Settings", "AutoBlend", 0);
    ProfileWriteInt("Settings", "AutoContrast", 0);
  }

  // Returns void because ASSERT_EQ needs it; a failure here ends this helper, not the calling
  // test. The && makes the one exit status cover both the conversion and the copy.
  void PutViewerFiles() {
    WriteBytes(home.ProgramFolder() + "VXQview.js", kStandInViewer);
    WriteBytes(home.ProgramFolder() + "VXQview.jar", "stand-in applet");
    ASSERT_EQ(RunCommand("convert -size 20x20 xc:gray " + Quote(home.ProgramFolder() + "panel.jpg") + " && cp " +
                         Quote(home.ProgramFolder() + "panel.jpg") + " " + Quote(home.ProgramFolder() + "slider.jpg")),
              0);
  }

  // `count` photos of the series "<folder>/spin<k>.jpg" (340 x 240: frames of 297 x 210
  // in the default page of 380 x 210).
  std::string MakeSeries(const std::string& folder, int count) {
    // Also creates "out", which several tests save into. The returned name carries the count after
    // '#': 8 photos give "<folder>/spin1#8.jpg".
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(At("out"));
    for (int k = 1; k <= count; ++k) MakePhoto(folder + "/spin" + std::to_string(k) + ".jpg", 340, 240, k);
    return folder + "/spin1#" + std::to_string(count) + ".jpg";
  }

  // A batch run that writes the page; returns its exit status.
  int Publish(const std::string& source, const std::string& output, int panel) {
    // Earlier messages stay: the fixture takes over the tables they announced.
    const std::size_t start = program->received.size();
    // The load is posted last, so the page flag, the panel choice and the output path are queued
    // ahead of it.
    Post(":MAIN.FILE.HTML", Bytes8().i32(1).text);
    Post(":MAIN.FILE.PANEL", Bytes8().i32(panel).text);
    Post(":MAIN.FILE.OUTPUT", Bytes8().str(output).text);
    Post(":MAIN.FILE.LOAD", Bytes8().str(source).text);
    EXPECT_TRUE(RunUntil([&] {
      // Scanning from `start` keeps the MAIN.EXIT of an earlier run in the same test from ending
      // this wait at once.
      for (std::size_t i = start; i < program->received.size(); ++i) {
        if (program->received[i].path == "MAIN.EXIT") return true;
      }
      return false;
    }));
    return ExitStatus();
  }

  // The page as headless chromium leaves it, with the browser's own error lines.
  std::string Browse(const std::string& page) {
    // Each launch gets its own profile folder, so nothing cached by an earlier page can show up in
    // this one.
    const std::string profile = At("chromium-profile-" + std::to_string(++browsers_));
    std::string out;
    RunCommand(HeadlessDomCommand(Quote(FileUrl(page)), Quote(profile)), &out);
    return out;
  }

  static void ExpectNoScriptError(const std::string& dom, const std::string& what) {
    EXPECT_FALSE(HasScriptError(dom)) << what << "\n" << dom;
  }

  // Launches so far in this test; googletest builds a new fixture object per test, so numbering
  // starts again at 1.
  int browsers_ = 0;
};

TEST_F(WebPageTest, StripPageShowsTheStripAndAHostileFolderNameAsText) {
  LoadPlugin();
  PutViewerFiles();
  // The name mixes the characters that end a script string, an HTML text and an attribute value.
  // With no project file, the folder name becomes the page title.
  const std::string folder = At("it's <b>\"x\" & co");
  const std::string source = MakeSeries(folder, 8);
  // Both runs write the same turntable.html, so each page has to be browsed before the next run
  // replaces it.
  for (int panel : {0, 1}) {
    ASSERT_EQ(Publish(source, folder + "/turntable.jpg", panel), 0) << LastStatusText() << trace();
    const std::string dom = Browse(folder + "/turntable.html");
    ExpectNoScriptError(dom, "panel " + std::to_string(panel));
    // 8 frames of 380 pixels side by side make 3040, at the page height of 210.
    EXPECT_NE(dom.find("STRIP 3040x210"), std::string::npos) << dom;
    if (panel) {
      // With a panel the title is the viewer's fourth argument; without one it is the page
      // heading. Chromium's DOM dump escapes <, > and & in text but not quotes, so &lt;b&gt; here
      // means the tag arrived as text.
      EXPECT_NE(dom.find(R"(["panel.jpg","slider.jpg","turntable.jpg","it's &lt;b&gt;\"x\" &amp; co"])"), std::string::npos)
          << dom;
    } else {
      EXPECT_NE(dom.find("<h1>it's &lt;b&gt;\"x\" &amp; co</h1>"), std::string::npos) << dom;
      EXPECT_NE(dom.find("[380,210,\"turntable.jpg\"]"), std::string::npos) << dom;
    }
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WebPageTest, OtherFormsLoadWithoutScriptErrors) {
  LoadPlugin();
  PutViewerFiles();
  const std::string source = MakeSeries(At("photos"), 3);
  const struct {
    std::string output;
    int alternate;
    std::string page;
    bool showsStrip;
  } cases[] = {
      {At("out/my obj#1.jpg"), 1, At("out/my obj#1.html"), true},  // a blank and '#' in the name
      {At("out/obj.vxq"), 3, At("out/obj.html"), true},            // Java page, JavaScript fallback
      {At("out/obj.mov"), 1, At("out/obj.html"), false},
      {At("out/clip.avi"), 1, At("out/clip.html"), false},
  };
  for (const auto& c : cases) {
    ProfileWriteInt("Settings", "AlterFormat", c.alternate);
    ASSERT_EQ(Publish(source, c.output, 0), 0) << LastStatusText();
    ASSERT_TRUE(std::filesystem::exists(c.page)) << c.page;
    const std::string dom = Browse(c.page);
    ExpectNoScriptError(dom, c.output);
    if (c.showsStrip) {
      EXPECT_NE(dom.find("STRIP "), std::string::npos) << c.output << "\n" << dom;
    }
  }
  // PutViewerFiles fills only the program folder, so these copies beside the pages come from the
  // publishing runs.
  EXPECT_TRUE(std::filesystem::exists(At("out/VXQview.jar")));
  EXPECT_TRUE(std::filesystem::exists(At("out/VXQview.js")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WebPageTest, MissingViewerFilesAreNamedAndThePageStillWritten) {
  LoadPlugin();
  const std::string source = MakeSeries(At("photos"), 2);
  Publish(source, At("out/spin.jpg"), 1);
  EXPECT_TRUE(std::filesystem::exists(At("out/spin.jpg")));
  EXPECT_TRUE(std::filesystem::exists(At("out/spin.html")));
  std::vector<std::string> missing;
  for (const MessageBoxRequest& box : boxes) {
    EXPECT_EQ(box.caption, "Error");
    missing.push_back(box.text);
  }
  const std::string program = home.ProgramFolder();
  // Comparing the whole list also fixes the order of the messages and rules out further boxes.
  EXPECT_EQ(missing, (std::vector<std::string>{"Can't find file " + program + "VXQview.js",
                                               "Can't find file " + program + "panel.jpg",
                                               "Can't find file " + program + "slider.jpg"}));
}

TEST_F(WebPageTest, PreviewOpensItsPageThroughXdgOpenOnlyWithADisplay) {
  PutViewerFiles();
  const std::string source = MakeSeries(At("photos"), 2);
  ProfileWriteInt("Settings", "SaveFormat", 2);
  // Had a shell expanded this path, the command substitution would leave a file called "hacked",
  // which the end of the test looks for.
  const std::string temp = At("tmp dir $(touch hacked)");
  std::filesystem::create_directories(temp);
  const std::string log = At("opened.txt");
  // The script logs its argument count, then each argument on its own line, so a path split at its
  // blanks would show as a count above 1.
  WriteBytes(At("stub/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> " + Quote(log) + "\n");
  std::filesystem::permissions(At("stub/xdg-open"), std::filesystem::perms::owner_all);
  ScopedEnv tmpdir("TMPDIR", temp.c_str());
  // The stub folder goes first in PATH, so this script is found ahead of an installed xdg-open.
  ScopedEnv path("PATH", (At("stub") + ":" + std::getenv("PATH")).c_str());

  CVXQmain& stream = LinkStream();
  Post(":MAIN.FILE.LOAD", Bytes8().str(source).text);
  ASSERT_TRUE(RunUntil([&] { return stream.images.size() == 2 && g_vorlex.attachedTable; }));

  {
    // Without either display variable the preview still succeeds and writes its page; only the
    // opening is skipped. The inner scope restores both variables before the second preview.
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    ASSERT_EQ(stream.OnPreview(), 0);
    EXPECT_TRUE(std::filesystem::exists(PathFolder(g_vorlex.savedPath) + "preview.html"));
    EXPECT_NE(trace().find("OpenPreview: no display"), std::string::npos);
  }
  const std::string first = g_vorlex.savedPath;
  ScopedEnv display("DISPLAY", ":99");
  ASSERT_EQ(stream.OnPreview(), 0);
  EXPECT_NE(g_vorlex.savedPath, first);  // a new name within the same second
  const std::string page = PathFolder(g_vorlex.savedPath) + "preview.html";
  // rfind with position 0 is a prefix test: the page must lie under TMPDIR.
  EXPECT_EQ(page.rfind(temp, 0), 0u) << page;
  // The strip page of the series, its strip named by a '$' name, percent-encoded.
  const std::string html = ReadBytes(page);
  EXPECT_NE(html.find("<h1>photos</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("createVorlex(380,210,'%24"), std::string::npos) << html;
  // The opener runs on its own, so its log is polled for up to 500 x 10 ms, 5 seconds. The further
  // 100 ms gives a second launch time to show up.
  for (int i = 0; i < 500 && ReadBytes(log).empty(); ++i) SleepMs(10);
  SleepMs(100);
  EXPECT_EQ(ReadBytes(log), "1\n" + page + "\n");
  EXPECT_FALSE(std::filesystem::exists("hacked"));
  EXPECT_FALSE(std::filesystem::exists(temp + "/hacked"));
  EXPECT_EQ(stream.exportState, CVXQmain::kExportReady);
}

TEST_F(WebPageTest, ABackgroundPlacedBesideThePageNeverReplacesTheStrip) {
  PutViewerFiles();
  const std::string source = MakeSeries(At("photos"), 2);
  // The background shares the stem "spin" with the output, so a JPEG named by stem alone would
  // land on the strip's spin.jpg.
  ASSERT_EQ(RunCommand("convert -size 64x32 xc:navy " + Quote(At("photos/spin.bmp"))), 0);
  ProfileWriteInt("Settings", "AlterFormat", 3);  // the archive and the JPEG strip
  CVXQmain& stream = LinkStream();
  Post(":MAIN.FILE.LOAD", Bytes8().str(source).text);
  ASSERT_TRUE(RunUntil([&] { return stream.images.size() == 2 && g_vorlex.attachedTable; }));
  LoadSettings();
  // Set after LoadSettings, so loading the settings cannot replace it.
  g_vorlex.backgroundFile = At("photos/spin.bmp");
  stream.currentFile = At("out/spin.vxq");
  ASSERT_EQ(stream.SaveAll(At("out/spin.vxq").c_str(), 0), 0);
  std::string out;
  ASSERT_EQ(RunCommand("identify -format '%w %h' " + Quote(At("out/spin.jpg")) + " " +
                       Quote(At("out/background-spin.jpg")), &out), 0) << out;
  // identify puts no separator between images, so the two results run together as "760 21064 32";
  // the adjacent literals join the same way.
  EXPECT_EQ(out, "760 210" "64 32");  // the strip of two 380-wide cells, then the background
  EXPECT_NE(ReadBytes(At("out/spin.html")).find("<param name=background value='background-spin.jpg' >"),
            std::string::npos);
}

TEST(PageText, EachContextEscapesWhatWouldEndIt) {
  EXPECT_EQ(HtmlText("it's <b>\"x\" & co"), "it&#39;s &lt;b&gt;&quot;x&quot; &amp; co");
  // Escaping '<' keeps a "</script>" in a name from closing the script block. The last three bytes
  // are U+2028, which older JavaScript treats as a line end inside a string.
  EXPECT_EQ(ScriptString("a'b\"c\\d<e&f\ng\r\xE2\x80\xA8"), "a\\x27b\\x22c\\x5Cd\\x3Ce\\x26f\\x0Ag\\x0D\\u2028");
  EXPECT_EQ(UrlSegment("my obj#1.jpg"), "my%20obj%231.jpg");
  EXPECT_EQ(UrlSegment("A-z_0.~\xC3\xA9"), "A-z_0.~%C3%A9");
}

TEST(PageText, TitleIsTheProjectTheFolderOrTheSeries) {
  // For a series in a root folder the count and the frame number are dropped but the underscore
  // stays: "car_01#36" gives "car_". A drive root such as "C:\" counts as no folder too.
  const struct {
    const char* file;
    const char* title;
  } cases[] = {
      {"/work/cars/red.VXP", "red"},       // a project
      {"/work/cars/car_01#36.jpg", "cars"},  // the pictures' folder
      {"/car_01#36.jpg", "car_"},          // pictures in the root: the series name
      {"/car.jpg", "car"},
      {"C:\\car12#3.jpg", "car"},
  };
  for (const auto& c : cases) EXPECT_EQ(PageTitle(c.file), c.title) << c.file;
}

}  // namespace
