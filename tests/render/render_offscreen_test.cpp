// The render_offscreen tool, its images read back by ImageMagick. Without a scene every
// pixel is the clear colour 0x949492 written as a raw pixel; with the judge scene (made by
// data/make_judge.py) the blue background, the lit plain quad and the textured quad show.
// The richer scenes (made by data/make_scenes.py; the spot scene then given its cone and
// saved as a binary 3D file by scene_to_3d) are compared with committed reference images,
// whose pixels are checked against values derived with the CPU reference.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/dx6_reference.h"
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

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture that cannot be written whole (here the file size limit stops it, as a full
// disk would) fails the run and leaves the picture that was there before.
TEST(RenderOffscreen, FailedWriteKeepsTheOldPicture) {
  TempFolder folder("render_offscreen");
  const std::string png = folder.Path() + "/picture.png";
  const std::string small = std::string(VXQ_RENDER_OFFSCREEN) + " -size 37x5 '" + png + "'";
  ASSERT_EQ(std::system(small.c_str()), 0) << small;
  const std::string before = FileBytes(png);
  ASSERT_LT(before.size(), 1024u);
  // 512 x 512 pixels compress to more than the 1 KB the limit allows.
  const std::string large = "bash -c \"ulimit -f 1; trap '' XFSZ; " + std::string(VXQ_RENDER_OFFSCREEN) +
                            " -size 512x512 '" + png + "' 2>/dev/null\"";
  EXPECT_NE(std::system(large.c_str()), 0) << large;
  EXPECT_TRUE(FileBytes(png) == before) << "the old picture is kept";
  EXPECT_EQ(Output("ls -A '" + folder.Path() + "'"), "picture.png\n") << "no temporary file is left";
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
  for (const char* args : {"", "-bits 24 x.png", "-keys", "-morph M x.png", "-size 0x5 x.png", "-size 12 x.png",
                           "no_such_scene.vxq x.png", "no_such_scene.3d x.png"}) {
    const std::string tool = std::string(VXQ_RENDER_OFFSCREEN) + " " + args + " 2>/dev/null";
    EXPECT_NE(std::system(tool.c_str()), 0) << args;
  }
}

// An 8-bit RGB image as ImageMagick decodes it; empty when it cannot.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

Pixels Decode(const std::string& png) {
  Pixels image;
  std::string data;
  if (FILE* pipe = popen(("convert '" + png + "' -depth 8 ppm:-").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) data.append(buffer, n);
    pclose(pipe);
  }
  int maxValue = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maxValue, &consumed) != 3 ||
      maxValue != 255) {
    return {};
  }
  const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 3;
  if (data.size() < consumed + 1 + bytes) return {};
  image.rgb.assign(data.begin() + consumed + 1, data.begin() + consumed + 1 + static_cast<std::ptrdiff_t>(bytes));
  return image;
}

struct RichScene {
  const char* archive;
  const char* options;
  const char* reference;
};

const RichScene kRichScenes[] = {
    {"lights.vxq", "", "lights.png"},
    {"lights.vxq", "-keys F", "fog.png"},
    {"anim.vxq", "", "anim.png"},
    {"anim.vxq", "-play", "anim_play.png"},
    {"morph.vxq", "", "morph.png"},
    {"morph.vxq", "-morph M GOAL", "morph_goal.png"},
    {"spot.3d", "", "spot.png"},
};

// The spot scene's cone, which only its binary 3D file carries.
constexpr double kHotspot = 30, kFalloff = 60;

std::string DataPath(const std::string& name) { return std::string(VXQ_RENDER_DATA) + "/" + name; }

TEST(RenderOffscreen, RichScenesAreWhatTheirGeneratorWrites) {
  TempFolder folder("render_offscreen");
  ASSERT_EQ(std::system(("python3 '" + DataPath("make_scenes.py") + "' '" + folder.Path() + "'").c_str()), 0);
  const std::string cone = "-cone " + std::to_string(kHotspot) + " " + std::to_string(kFalloff);
  const std::string toBinary = std::string(VXQ_SCENE_TO_3D) + " " + cone + " '" + folder.Path() + "/spot.vxq' '" +
                               folder.Path() + "/spot.3d'";
  ASSERT_EQ(std::system(toBinary.c_str()), 0) << toBinary;
  for (const auto& [archive, member] : {std::pair{"lights.vxq", "main.xql"}, std::pair{"anim.vxq", "main.xql"},
                                        std::pair{"anim.vxq", "anim.bmp"}, std::pair{"morph.vxq", "main.xql"},
                                        std::pair{"spot.vxq", "main.xql"}, std::pair{"spot.3d", ".3d"}}) {
    const std::string compare = std::string("cmp -s <(unzip -p '") + DataPath(archive) + "' " + member +
                                ") <(unzip -p '" + folder.Path() + "/" + archive + "' " + member + ")";
    EXPECT_EQ(std::system(("bash -c \"" + compare + "\"").c_str()), 0) << archive << " " << member;
  }
}

// Each scene drawn now agrees with its reference: every channel within 8 on 99.5% of the
// pixels.
TEST(RenderOffscreen, RichScenesMatchTheirReferenceImages) {
  TempFolder folder("render_offscreen");
  for (const RichScene& scene : kRichScenes) {
    SCOPED_TRACE(scene.reference);
    const std::string png = folder.Path() + "/" + scene.reference;
    const std::string tool = std::string(VXQ_RENDER_OFFSCREEN) + " -size 160x120 " + scene.options + " '" +
                             DataPath(scene.archive) + "' '" + png + "'";
    ASSERT_EQ(std::system(tool.c_str()), 0) << tool;
    const Pixels drawn = Decode(png), reference = Decode(DataPath(std::string("reference/") + scene.reference));
    ASSERT_EQ(drawn.width, 160);
    ASSERT_EQ(drawn.height, 120);
    ASSERT_EQ(reference.rgb.size(), drawn.rgb.size());
    std::size_t close = 0;
    for (std::size_t p = 0; p < drawn.rgb.size(); p += 3) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(drawn.rgb[p + c] - reference.rgb[p + c]));
      close += worst <= 8;
    }
    EXPECT_GE(close * 1000, 995u * (drawn.rgb.size() / 3)) << close << " pixels agree";
  }
}

// The wall of lights.vxq and spot.vxq at pixel (px, py) as the CPU reference lights it: the
// pixel centre taken back onto the plane y = 0 (the camera at (0, -10, 0) along +y, fov 45,
// 160 x 120), the grid triangle holding it (cells of `cell` units) lit at its corners by the
// lamps, mixed by the point's weights.
dx6ref::Color WallAt(int px, int py, const std::vector<dx6ref::Light>& lamps, double cell) {
  const double halfFov = 3.14159265358979 / 8;
  const double scale = 80 * std::cos(halfFov) / std::sin(halfFov) / 10;  // pixels per unit
  const double x = (px + 0.5 - 80) / scale / cell, z = (60 - (py + 0.5)) / scale / cell;
  const double x0 = std::floor(x), z0 = std::floor(z), fx = x - x0, fz = z - z0;
  dx6ref::Material wall;
  wall.diffuse = {250 / 255.0, 200 / 255.0, 150 / 255.0, 1};
  auto lit = [&](double cx, double cz) {
    return dx6ref::LightVertex({cx * cell, 0, cz * cell}, {0, -1, 0}, {0, -10, 0}, wall, {}, lamps, false).diffuse;
  };
  // Cells split into (x0, z0), (x0 + 1, z0), (x0, z0 + 1) and the triangle beyond.
  if (fx + fz <= 1) {
    return dx6ref::Mix({1 - fx - fz, fx, fz}, lit(x0, z0), lit(x0 + 1, z0), lit(x0, z0 + 1));
  }
  return dx6ref::Mix({fx + fz - 1, 1 - fx, 1 - fz}, lit(x0 + 1, z0 + 1), lit(x0, z0 + 1), lit(x0 + 1, z0));
}

// The two white lamps of lights.vxq with their ranges (attenuation 0, end / (end - start)).
dx6ref::Color RangedWallAt(int px, int py) {
  std::vector<dx6ref::Light> lamps(2);
  const dx6ref::Vec at[2] = {{-2, -1, 0}, {2, -1, 1}};
  const double start[2] = {0, 1}, end[2] = {3, 2};
  for (int i = 0; i < 2; ++i) {
    lamps[i].color = {1, 1, 1, 1};
    lamps[i].position = at[i];
    lamps[i].range = end[i];
    lamps[i].attenuation0 = 0;
    lamps[i].attenuation1 = end[i] / (end[i] - start[i]);
  }
  return WallAt(px, py, lamps, 1);
}

// The white spot lamp of spot.3d at (0, -3, 0) aimed at the wall's centre, unattenuated,
// over cells of 0.25.
dx6ref::Color SpotWallAt(int px, int py) {
  dx6ref::Light spot;
  spot.type = dx6ref::LightType::Spot;
  spot.color = {1, 1, 1, 1};
  spot.position = {0, -3, 0};
  spot.direction = {0, 1, 0};
  spot.theta = kHotspot * 3.14159265358979 / 180;
  spot.phi = kFalloff * 3.14159265358979 / 180;
  return WallAt(px, py, {spot}, 0.25);
}

Rgb Bytes(const dx6ref::Color& c) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {byte(c.r), byte(c.g), byte(c.b)};
}

// The committed references hold what their scenes must show, read by ImageMagick: the
// background, lit and unlit wall, fog, the pictures of the two frames, the morphed mesh and
// the spot light's cones.
TEST(RenderOffscreen, ReferenceImagesHoldTheDerivedPixels) {
  // The far wall at depth 5010 keeps (10000 - 5010) / 9900 of its black under linear fog
  // from 100 to 10000 and takes the rest of the fog colour (200, 200, 200).
  const int fogged = static_cast<int>(std::lround(200 * (1 - dx6ref::FogKept(3, 100, 10000, 0, 5010))));
  struct Probe {
    const char* reference;
    int x, y;
    Rgb expected;
    const char* what;
  };
  const Probe probes[] = {
      {"lights.png", 150, 2, {0, 0, 255}, "background"},
      {"lights.png", 2, 2, {0, 0, 0}, "far wall out of range"},
      {"lights.png", 41, 60, Bytes(RangedWallAt(41, 60)), "at the foot of NEAR"},
      {"lights.png", 119, 41, Bytes(RangedWallAt(119, 41)), "at the foot of SIDE"},
      {"lights.png", 80, 60, Bytes(RangedWallAt(80, 60)), "between the lamps"},
      {"lights.png", 130, 92, {0, 0, 0}, "out of both ranges"},
      {"fog.png", 150, 2, {200, 200, 200}, "background in fog colour"},
      {"fog.png", 2, 2, {fogged, fogged, fogged}, "far wall half fogged"},
      {"fog.png", 41, 60, Bytes(RangedWallAt(41, 60)), "the near wall keeps its colour"},
      {"anim.png", 2, 2, {0, 0, 255}, "background"},
      {"anim.png", 80, 30, {255, 0, 0}, "still: the first picture"},
      {"anim.png", 80, 95, {255, 0, 0}, "still: the first picture"},
      {"anim_play.png", 80, 30, {0, 255, 0}, "playing at frame 1: the second picture"},
      {"anim_play.png", 80, 95, {0, 255, 0}, "playing at frame 1: the second picture"},
      // The judge's lit LEFT quad, and mirrored where its RIGHT quad is.
      {"morph.png", 41, 60, {194, 97, 49}, "M where it was built"},
      {"morph.png", 118, 60, {0, 0, 255}, "GOAL hidden"},
      {"morph_goal.png", 41, 60, {0, 0, 255}, "M gone from where it was built"},
      {"morph_goal.png", 118, 60, {194, 97, 49}, "M in the shape of GOAL"},
      // The wall 3 units from the spot: the hotspot reaches 0.80 units from its centre, the
      // falloff 1.73.
      {"spot.png", 150, 2, {0, 0, 255}, "background"},
      {"spot.png", 80, 60, Bytes(SpotWallAt(80, 60)), "inside the hotspot, fully lit"},
      {"spot.png", 104, 60, Bytes(SpotWallAt(104, 60)), "between the cones, partly lit"},
      {"spot.png", 128, 60, {0, 0, 0}, "outside the falloff, unlit"},
  };
  EXPECT_EQ(fogged, 99);
  for (const Probe& p : probes) {
    const Rgb got = PixelAt(DataPath(std::string("reference/") + p.reference), p.x, p.y);
    const std::string where = std::string(p.reference) + " " + p.what;
    EXPECT_NEAR(got.r, p.expected.r, 4) << where;
    EXPECT_NEAR(got.g, p.expected.g, 4) << where;
    EXPECT_NEAR(got.b, p.expected.b, 4) << where;
  }
}

}  // namespace
