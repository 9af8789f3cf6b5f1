// The render_offscreen tool without a scene: every pixel of the saved window image is the
// clear colour 0x949492 written as a raw pixel, as ImageMagick reads the PNG back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

TEST(RenderOffscreen, BadArgumentsAreRefused) {
  for (const char* args : {"", "-bits 24 x.png", "-size 0x5 x.png", "-size 12 x.png"}) {
    const std::string tool = std::string(VXQ_RENDER_OFFSCREEN) + " " + args + " 2>/dev/null";
    EXPECT_NE(std::system(tool.c_str()), 0) << args;
  }
}

}  // namespace
