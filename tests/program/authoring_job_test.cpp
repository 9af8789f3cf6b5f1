// The program's real jobs with the authoring plug-in: photo series in, object archive out,
// judged by outside tools (unzip, ImageMagick). Skipped while the plug-in library does not
// export its descriptor yet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/scoped_env.h"
#include "program/authoring_plugin_files.h"
#include "program/program_runner.h"

namespace {

const std::string kSeries = std::string(VXQ_SAMPLES_DIR) + "/turntable_01#36.jpg";
const char kSuccess[] = "is stitched successfully!";

// Runs a shell command line built from the test's own paths; its standard output.
std::string Output(const std::string& command, int* status = nullptr) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return text;
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

bool AuthoringPluginBuilt() {
  return Output("nm -D --defined-only " + Quote(VXQ_AUTHORING_FILE) + " 2>/dev/null").find(" GetVXQDesc") !=
         std::string::npos;
}

struct Size {
  int width = 0;
  int height = 0;
};

class AuthoringJobTest : public testing::Test {
 protected:
  AuthoringJobTest() : folder(AuthoringPluginFiles(), ReadBytes(VXQ_SETTINGS_FILE)) {}

  void SetUp() override {
    if (!AuthoringPluginBuilt()) GTEST_SKIP() << "the authoring plug-in exports no GetVXQDesc yet";
  }

  // Checks the archive with unzip and takes its picture strip out; the strip's size.
  Size Strip(const std::string& archive, const std::string& stripCopy) {
    int status = -1;
    const std::string test = Output("unzip -t " + Quote(archive) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << test;
    const std::string members = Output("unzip -Z1 " + Quote(archive));
    EXPECT_NE(members.find("main.xql"), std::string::npos) << members;
    // The strip is the largest picture of the archive.
    const std::string strip = Output("unzip -Zl " + Quote(archive) +
                                     " | awk 'tolower($NF) ~ /\\.jpe?g$/ {print $4, $NF}' | sort -n | tail -1 | "
                                     "cut -d' ' -f2");
    EXPECT_FALSE(strip.empty()) << members;
    Output("unzip -p " + Quote(archive) + " " + Quote(strip.substr(0, strip.size() - 1)) + " > " + Quote(stripCopy));
    std::istringstream size(Output("identify -format '%w %h' " + Quote(stripCopy)));
    Size s;
    size >> s.width >> s.height;
    return s;
  }

  // The work done and reported: exit 0 and the success text.
  void ExpectDone(const ProgramRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(kSuccess), std::string::npos) << run.out;
  }

  ProgramFolder folder;
};

TEST_F(AuthoringJobTest, SeriesAndWildcardGiveAnArchiveWithAStripOfAllFrames) {
  for (const std::string& source : {kSeries, std::string(VXQ_SAMPLES_DIR) + "/*.jpg"}) {
    const ProgramRun run = folder.Run({"-o", "turntable.vxq", source});
    ExpectDone(run);
    const Size strip = Strip(folder.Work() + "turntable.vxq", folder.Work() + "strip.jpg");
    ASSERT_GT(strip.width, 0) << source;
    EXPECT_EQ(strip.height % 36, 0) << source;
    EXPECT_NEAR(strip.width * 3, strip.height / 36 * 4, 4) << "frames keep the pictures' 4:3 shape";
  }
}

TEST_F(AuthoringJobTest, RotationSizeAndReverseChangeTheFrames) {
  ExpectDone(folder.Run({"-o", "plain.vxq", kSeries}));
  const Size plain = Strip(folder.Work() + "plain.vxq", folder.Work() + "plain.jpg");

  // Turned a quarter, the 640x480 photos stand upright: the frame keeps the page's height
  // and takes the upright photos' shape (480/640 of it).
  ExpectDone(folder.Run({"-o", "turned.vxq", "-rot", "90", kSeries}));
  const Size turned = Strip(folder.Work() + "turned.vxq", folder.Work() + "turned.jpg");
  EXPECT_EQ(turned.height / 36, plain.height / 36);
  EXPECT_EQ(turned.width, plain.height / 36 * 3 / 4);

  ExpectDone(folder.Run({"-o", "reversed.vxq", "-rever", kSeries}));
  Strip(folder.Work() + "reversed.vxq", folder.Work() + "reversed.jpg");
  // The reversed strip's first frame is the plain strip's last one, and not its first.
  const int frame = plain.height / 36;
  auto crop = [&](const std::string& file, int index, const std::string& out) {
    Output("convert " + Quote(folder.Work() + file) + " -crop " + std::to_string(plain.width) + "x" +
           std::to_string(frame) + "+0+" + std::to_string(index * frame) + " +repage " + Quote(folder.Work() + out));
  };
  crop("plain.jpg", 0, "plain_first.png");
  crop("plain.jpg", 35, "plain_last.png");
  crop("reversed.jpg", 0, "reversed_first.png");
  auto difference = [&](const std::string& a, const std::string& b) {
    const std::string text = Output("compare -metric RMSE " + Quote(folder.Work() + a) + " " +
                                    Quote(folder.Work() + b) + " null: 2>&1");
    return std::atof(text.c_str());
  };
  EXPECT_LT(difference("reversed_first.png", "plain_last.png"), 0.2 * difference("reversed_first.png", "plain_first.png"));

  // -w and -h set the page's viewer size (kept in the profile for later runs); frames are
  // that size times the default zoom of 1.5, here already of the photos' 4:3 shape.
  ExpectDone(folder.Run({"-o", "small.vxq", "-w", "320", "-h", "240", kSeries}));
  const Size small = Strip(folder.Work() + "small.vxq", folder.Work() + "small.jpg");
  EXPECT_EQ(small.width, 480);
  EXPECT_EQ(small.height, 36 * 360);
}

TEST_F(AuthoringJobTest, EveryOutputReadsEachPictureOnceForItsHeaderAndOnceForItsPixels) {
  if (Output("command -v strace").empty()) GTEST_SKIP() << "strace is not installed";
  const std::string trace = folder.Work() + "opens.txt";
  folder.launcher = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat,open", "-o", trace};
  for (const char* output : {"turntable.vxq", "turntable.mov", "turntable.jpg", "turntable.avi"}) {
    ExpectDone(folder.Run({"-o", output, kSeries}));
    const std::string opens = ReadBytes(trace);
    for (int k = 1; k <= 36; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "/turntable_%02d.jpg\"", k);
      std::size_t count = 0;
      for (std::size_t at = opens.find(name); at != std::string::npos; at = opens.find(name, at + 1)) ++count;
      EXPECT_EQ(count, 2u) << output << " opens " << name;
    }
  }
}

TEST_F(AuthoringJobTest, FailedJobsEndByThemselvesWithStatusOne) {
  Output("convert " + Quote(std::string(VXQ_SAMPLES_DIR) + "/turntable_01.jpg") + " " +
         Quote(folder.Work() + "picture.png"));
  const struct {
    std::string output;
    std::string source;
  } cases[] = {
      {"x.vxq", folder.Work() + "missing/shot_01#36.jpg"},
      {"x.vxq", std::string(VXQ_SAMPLES_DIR) + "/turntable_01.jpg"},
      {"x.vxq", folder.Work() + "picture.png"},
      {"no/such/folder/x.vxq", kSeries},
  };
  for (const auto& c : cases) {
    for (const char* display : {"", ":97"}) {
      const ProgramRun run = folder.Run({"-o", c.output, c.source}, display, std::chrono::seconds(60));
      EXPECT_EQ(run.status, 1) << c.source << " -> " << c.output << "\n" << run.out << run.err;
      EXPECT_EQ(run.out.find(kSuccess), std::string::npos) << c.source;
    }
  }
}

// A batch run shows no window: the plug-in does not link the window toolkit or the graphics
// layer (its window part does), and nothing the run loads brings them in.
TEST_F(AuthoringJobTest, BatchRunLoadsNoWindowToolkit) {
  const std::string plugin = Output("ldd " + Quote(folder.Bin() + "VXQVorlex.dlf") + " 2>&1");
  const std::string part = Output("ldd " + Quote(folder.Bin() + "VXQVorlex.dlw") + " 2>&1");
  EXPECT_EQ(plugin.find("not found"), std::string::npos) << plugin;
  ASSERT_NE(part.find("libvxqui"), std::string::npos) << "the toolkit comes with the window part\n" << part;
  ProgramRun run;
  {
    ScopedEnv loaderTrace("LD_DEBUG", "files");
    run = folder.Run({"-o", "turntable.vxq", kSeries});
  }
  ExpectDone(run);
  ASSERT_NE(run.err.find("VXQVorlex.dlf"), std::string::npos) << "the loader names what it loads";
  for (const char* library : {"libwx", "libgtk", "libvxqui", "libvxqgfx", "libOSMesa", "libLLVM", "VXQVorlex.dlw"}) {
    EXPECT_EQ(plugin.find(library), std::string::npos) << library << "\n" << plugin;
    EXPECT_EQ(run.err.find(library), std::string::npos) << library << " loaded by a batch run";
  }
}

}  // namespace
