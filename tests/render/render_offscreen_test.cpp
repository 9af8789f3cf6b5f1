// The render_offscreen tool, its images read back by ImageMagick. Without a scene every
// pixel is the clear colour 0x949492 written as a raw pixel; with the judge scene (made by
// data/make_judge.py) the blue background, the lit plain quad and the textured quad show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/temp_folder.h"

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

struct ClearCase {
  const char* bits;
  const char* size;
  const char* histogram;  // ImageMagick's one line: count and colour
};

TEST(RenderOffscreen, WholeImageIsTheClearColourAsARawPixel) {
  TempFolder folder("render_offscreen");
  const ClearCase cases[] = {
      {"32", "160x120", "19200: (148,148,146)"},
      {"16", "160x120", "19200: (148,146,148)"},
      {"32", "37x5", "185: (148,148,146)"},
  };
  for (const ClearCase& c : cases) {
    const std::string png = folder.Path() + "/clear" + c.bits + "_" + c.size + ".png";
    const std::string tool = std::string(VXQ_RENDER_OFFSCREEN) + " -size " + c.size + " -bits " + c.bits +
                             " -frames 2 '" + png + "'";
    ASSERT_EQ(std::system(tool.c_str()), 0) << tool;
    const std::string identity = Output("identify -format '%wx%h %z %[channels]' '" + png + "'");
    EXPECT_EQ(identity, std::string(c.size) + " 8 srgb") << c.bits;
    const std::string histogram = Output("convert '" + png + "' -format %c histogram:info:-");
    EXPECT_EQ(histogram.find('\n'), histogram.rfind('\n')) << "one colour only: " << histogram;
    EXPECT_NE(histogram.find(c.histogram), std::string::npos) << c.bits << " bits: " << histogram;
  }
}

struct Rgb {
  int r, g, b;
};

// The pixel at (x, y) as ImageMagick reads it; -1s when it cannot be read.
Rgb PixelAt(const std::string& png, int x, int y) {
  const std::string at = std::to_string(x) + "," + std::to_string(y);
  const std::string text = Output("convert '" + png + "' -format '%[fx:int(255*p{" + at + "}.r+0.5)] %[fx:int(255*p{" +
                                  at + "}.g+0.5)] %[fx:int(255*p{" + at + "}.b+0.5)]' info:");
  Rgb c{-1, -1, -1};
  if (std::sscanf(text.c_str(), "%d %d %d", &c.r, &c.g, &c.b) != 3) return {-1, -1, -1};
  return c;
}

TEST(RenderOffscreen, JudgeSceneShowsBackgroundLitQuadAndTexture) {
  TempFolder folder("render_offscreen");
  struct Probe {
    int x, y;
    Rgb expected;
  };
  const Probe probes[] = {
      {2, 2, {0, 0, 255}},        // background
      {80, 60, {0, 0, 255}},      // between the quads
      {41, 60, {194, 97, 49}},    // RED lit by the lamp at the camera
      {119, 50, {255, 0, 0}},     // TEX, upper half
      {119, 70, {0, 255, 0}},     // TEX, lower half
  };
  for (const auto& [bits, tolerance] : {std::pair{"32", 4}, std::pair{"16", 8}}) {
    const std::string png = folder.Path() + "/judge" + bits + ".png";
    const std::string tool = std::string(VXQ_RENDER_OFFSCREEN) + " -size 160x120 -bits " + bits + " '" +
                             VXQ_JUDGE_SCENE + "' '" + png + "'";
    ASSERT_EQ(std::system(tool.c_str()), 0) << tool;
    for (const Probe& p : probes) {
      const Rgb got = PixelAt(png, p.x, p.y);
      EXPECT_NEAR(got.r, p.expected.r, tolerance) << bits << " bits at " << p.x << "," << p.y;
      EXPECT_NEAR(got.g, p.expected.g, tolerance) << bits << " bits at " << p.x << "," << p.y;
      EXPECT_NEAR(got.b, p.expected.b, tolerance) << bits << " bits at " << p.x << "," << p.y;
    }
  }
}

// The committed archive holds exactly what its generator writes today.
TEST(RenderOffscreen, JudgeSceneIsWhatItsGeneratorWrites) {
  TempFolder folder("render_offscreen");
  const std::string rebuilt = folder.Path() + "/judge.vxq";
  ASSERT_EQ(std::system(("python3 '" + std::string(VXQ_JUDGE_GENERATOR) + "' '" + rebuilt + "'").c_str()), 0);
  for (const char* member : {"main.xql", "tex.bmp"}) {
    const std::string compare = std::string("cmp -s <(unzip -p '") + VXQ_JUDGE_SCENE + "' " + member +
                                ") <(unzip -p '" + rebuilt + "' " + member + ")";
    EXPECT_EQ(std::system(("bash -c \"" + compare + "\"").c_str()), 0) << member;
  }
}

TEST(RenderOffscreen, BadArgumentsAreRefused) {
  for (const char* args : {"", "-bits 24 x.png", "-size 0x5 x.png", "-size 12 x.png", "no_such_scene.vxq x.png"}) {
    const std::string tool = std::string(VXQ_RENDER_OFFSCREEN) + " " + args + " 2>/dev/null";
    EXPECT_NE(std::system(tool.c_str()), 0) << args;
  }
}

}  // namespace
