// The batch chain end to end on a real bus, with the plug-in loaded from its .dlf: photos
// made by ImageMagick become an object archive that outside tools accept.
#include <cmath>
#include <filesystem>

#include "authoring_fixture.h"
#include "imaging/image/image_buf.h"

namespace {

class BatchPublishTest : public AuthoringTest {
 protected:
  void SetUp() override {
    LoadPlugin();
    // Frames as the box average makes them: no tone correction.
    ProfileWriteInt("Settings", "AutoBlend", 0);
    ProfileWriteInt("Settings", "AutoContrast", 0);
  }

  // Mean absolute difference per byte between two RGB blocks of equal size.
  static double MeanDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(n);
  }
};

TEST_F(BatchPublishTest, NumberedSeriesBecomesAnArchiveOfTheStripAndItsRecords) {
  for (int i = 0; i < 3; ++i) MakePhoto(At("car_0" + std::to_string(i + 1) + ".jpg"), 1700, 1200, i);
  const std::string output = At("out/car.vxq");
  std::filesystem::create_directories(At("out"));
  PostBatch(At("car_01#3.jpg"), output);
  ASSERT_TRUE(RunUntil([&] { return Exited(); })) << trace();
  EXPECT_EQ(ExitStatus(), 0) << LastStatusText();
  EXPECT_EQ(LastStatusText(), "File " + output + "\n is stitched successfully!");

  std::string out;
  ASSERT_EQ(RunCommand("unzip -t " + Quote(output), &out), 0) << out;
  ASSERT_EQ(RunCommand("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                               "assert z.testzip() is None; print(','.join(sorted(z.namelist())))\" " +
                                   Quote(output),
                               &out),
            0)
      << out;
  EXPECT_EQ(out, "car.jpg,main.xql\n");
  // Nothing is left beside the archive.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(At("out")), {}), 1);

  ASSERT_EQ(RunCommand("cd " + Quote(At("out")) + " && unzip -o -q car.vxq", &out), 0) << out;
  ASSERT_EQ(RunCommand("identify -format '%w %h' " + Quote(At("out/car.jpg")), &out), 0) << out;
  EXPECT_EQ(out, "446 945");  // 1700 x 1200 photos: 446 x 315 frames, three stacked

  CImageBuf strip;
  ASSERT_TRUE(strip.LoadFromFile(At("out/car.jpg").c_str()));
  const std::size_t frameBytes = 446u * 315u * 3u;
  for (int i = 0; i < 3; ++i) {
    const std::string raw = At("box" + std::to_string(i) + ".rgb");
    ASSERT_EQ(RunCommand("convert " + Quote(At("car_0" + std::to_string(i + 1) + ".jpg")) +
                                     " -filter box -resize '446x315!' -depth 8 " + Quote("rgb:" + raw),
                                 &out),
              0)
        << out;
    const std::string expected = ReadBytes(raw);
    ASSERT_EQ(expected.size(), frameBytes);
    const double own = MeanDifference(strip.pixels + frameBytes * i,
                                      reinterpret_cast<const std::uint8_t*>(expected.data()), frameBytes);
    EXPECT_LT(own, 3.0) << "frame " << i;
    const double other = MeanDifference(strip.pixels + frameBytes * ((i + 1) % 3),
                                        reinterpret_cast<const std::uint8_t*>(expected.data()), frameBytes);
    EXPECT_GT(other, 20.0) << "frame " << i << " is not in its place";
  }

  // "main.xql" record by record: the viewer's scene of one strip material and the
  // camera with the object below it (the closing ".." is implied by the end of the file).
  const std::vector<Record> records = ReadRecords(ReadBytes(At("out/main.xql")));
  const Record expected[] = {
      {"INFO", ""},
      {"MATERIAL", Bytes8().i16(1).str("car").text},
      {"OBJECT", Bytes8().i16(1).text},
      {"NODE", Bytes8().i16(2).str("Camera").str("Vorlex").text},
      {"CAMERA", Bytes8().i16(1).str("Camera").text},
      {".", ""},
      {"MATERIAL.car", ""},
      {"MAPNAME", Bytes8().str("car.jpg").text},
      {"SELF", Bytes8().u8(255).text},
      {"FRAMES", Bytes8().i32(3).text},
      {"CANVAS", Bytes8().u8(1).text},  // 446 x 315 is no power-of-two size
      {"..", ""},
      {"NODE.Camera", ""},
      {"TYPE", Bytes8().str("CAMERA").text},
      {"PARENT", Bytes8().str("").str("").str("Vorlex").text},
      {"FOV", Bytes8().f32(45.0f).text},
      {"..", ""},
      {"NODE.Vorlex", ""},
      {"TYPE", Bytes8().str("OBJECT").text},
      {"VORLEX", Bytes8().u8(1).text},
      {"LMAT", ""},  // checked below
      {"STRIP", Bytes8().i32(4).u8(0).u8(0).u8(1).u8(2).u8(3).text},
      {"SVERT", Bytes8().i32(4).f32(1.0f).i16(-170).i16(0).i16(120).i16(-170).i16(0).i16(-120).i16(170).i16(0).i16(120)
                    .i16(170).i16(0).i16(-120).text},
      {"SUV", Bytes8().i32(4).f32(1.0f).i16(0).i16(0).i16(0).i16(1).i16(1).i16(0).i16(1).i16(1).text},
  };
  ASSERT_EQ(records.size(), std::size(expected));
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].tag, expected[i].tag) << i;
    if (expected[i].tag != "LMAT") {
      EXPECT_EQ(records[i].data, expected[i].data) << expected[i].tag;
    }
  }
  // The object stands at the zoom distance: (1700 - 16) x 0.1 / tan(22.5 degrees), times
  // the page's shape against the photos' (380 x 1200 / (210 x 1700)).
  ASSERT_EQ(records[20].data.size(), 48u);
  float lmat[12];
  std::memcpy(lmat, records[20].data.data(), sizeof lmat);
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, lmat[7], 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lmat[i], identity[i]) << i;
  EXPECT_NEAR(lmat[7], 519.29f, 0.05f);

  // The archive loads back through FILE and the importer.
  const std::size_t before = tables.size();
  Post(":FILE.LOAD", Bytes8().str(output).text);
  ASSERT_TRUE(RunUntil([&] { return tables.size() > before; }));
  CDskTbl& table = *LastTable();
  const auto materials = table.Records<CMtl>(table.materialEntry);
  ASSERT_EQ(materials.size(), 2u);  // the strip and the background
  EXPECT_STREQ(materials[0].name, "car");
  EXPECT_EQ(+materials[0].frames, 3);
  EXPECT_EQ(+materials[0].width, 446);
  EXPECT_EQ(+materials[0].height, 315);
  EXPECT_TRUE(materials[0].flags & mtlflag::textured);
  std::vector<std::string> names;
  for (const node& n : table.Records<node>(table.nodeEntry)) names.emplace_back(n.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Camera", "Vorlex"}));
}

TEST_F(BatchPublishTest, AnAviOutputIsAClipOfTheFramesThatFfprobeReads) {
  for (int i = 0; i < 4; ++i) MakePhoto(At("spin" + std::to_string(i + 1) + ".jpg"), 320, 240, i);
  PostBatch(At("spin1#4.jpg"), At("spin.avi"));
  ASSERT_TRUE(RunUntil([&] { return Exited(); }));
  EXPECT_EQ(ExitStatus(), 0) << LastStatusText();
  std::string out;
  ASSERT_EQ(RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=width,height,nb_read_frames -of csv=p=0 " + Quote(At("spin.avi")),
                       &out),
            0)
      << out;
  // JPEG strip and AVI keep the page size, narrowed to the photos' shape: 280 x 210.
  EXPECT_EQ(out, "280,210,4\n");
}

TEST_F(BatchPublishTest, AMovOutputIsAnObjectMovieOfTheFramesFittedToThePage) {
  constexpr int kPhotos = 3;
  for (int i = 0; i < kPhotos; ++i) MakePhoto(At("mug" + std::to_string(i + 1) + ".jpg"), 1700, 1200, i);
  PostBatch(At("mug1#3.jpg"), At("turntable.mov"));
  ASSERT_TRUE(RunUntil([&] { return Exited(); }));
  EXPECT_EQ(ExitStatus(), 0) << LastStatusText();
  const std::string movie = At("turntable.mov");
  std::string out;
  ASSERT_EQ(RunCommand("ffprobe -v error -count_frames -show_entries stream=codec_tag_string,width,height,nb_read_frames "
                       "-of csv=p=0 " + Quote(movie), &out),
            0)
      << out;
  // Frames of 446 x 315 less 16 rows, in tracks that fit them into the 380 x 210 page.
  EXPECT_EQ(out, "jpeg,423,299,3\nqtvr,N/A\nobje,N/A\n");
  const std::string file = ReadBytes(movie);
  for (std::size_t at = file.find("tkhd"); at != std::string::npos; at = file.find("tkhd", at + 4)) {
    EXPECT_EQ(file.substr(at + 80, 8), std::string("\x01\x29\0\0\0\xC2\0\0", 8));  // 297 x 194
  }
  ASSERT_EQ(RunCommand("ffmpeg -v error -i " + Quote(movie) + " -map 0:v:0 " + Quote(At("frame%d.png")), &out), 0) << out;
  for (int k = 1; k <= kPhotos; ++k) {
    RunCommand("convert " + Quote(At("mug" + std::to_string(k) + ".jpg")) + " -filter box -resize '423x299!' " +
                   Quote(At("photo.png")) + " && compare -metric RMSE " + Quote(At("frame" + std::to_string(k) + ".png")) +
                   " " + Quote(At("photo.png")) + " null: 2>&1",
               &out);
    const std::size_t open = out.find('(');
    ASSERT_NE(open, std::string::npos) << out;
    EXPECT_LT(std::stod(out.substr(open + 1)), 0.03) << "frame " << k;
  }
}

// Each failure of a batch run ends it with its status text and a non-zero exit status,
// without asking anything.
TEST_F(BatchPublishTest, FailuresEndTheRunWithTheirTextAndAFailureStatus) {
  MakePhoto(At("one.jpg"), 64, 48, 0);
  MakePhoto(At("photo.png"), 64, 48, 1);
  const struct {
    std::string source;
    std::string status;
  } cases[] = {
      {At("photo.png"), "Can' load images " + At("photo.png")},  // not a picture type of a series
      {At("one.jpg"), "Can't load images..."},                    // one picture turns nothing
      {At("missing#3.jpg"), "Can' load images " + At("missing#3.jpg")},
      {"", "Can' load images "},  // nothing named: no chooser in a batch run
  };
  for (const auto& c : cases) {
    program->received.clear();
    PostBatch(c.source, At("out.vxq"));
    ASSERT_TRUE(RunUntil([&] { return Exited(); })) << c.source;
    EXPECT_EQ(LastStatusText(), c.status);
    EXPECT_EQ(ExitStatus(), 1) << c.source;
    EXPECT_FALSE(std::filesystem::exists(At("out.vxq")));
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BatchPublishTest, AFailedSaveLeavesTheOldArchiveAsItWas) {
  for (int i = 0; i < 2; ++i) MakePhoto(At("mug" + std::to_string(i + 1) + ".jpg"), 120, 90, i);
  WriteBytes(At("mug.vxq"), "the old archive");
  // A photo that goes away after the series was decoded cannot be exported once the
  // output size has changed: the frames made with the preview no longer fit (and turned,
  // the frames are not taken from the preview's texture either).
  Post(":MAIN.FILE.ROTATE", Bytes8().i32(180).text);
  program->hook = [&](RecordingStream& self) {
    if (self.received.back().path == "MAIN.ATTACH") {
      std::filesystem::remove(At("mug2.jpg"));
      ProfileWriteInt("Settings", "OutputWidth", 40);
    }
    return 0;
  };
  PostBatch(At("mug1#2.jpg"), At("mug.vxq"));
  ASSERT_TRUE(RunUntil([&] { return Exited(); }));
  EXPECT_EQ(ExitStatus(), 1);
  EXPECT_EQ(LastStatusText(), "Can't save object " + At("mug.vxq"));
  EXPECT_EQ(ReadBytes(At("mug.vxq")), "the old archive");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "  Can't save object\nCause : Bad format ...");
  // Nothing of the new archive is left beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 2);  // mug1.jpg, mug.vxq
}

}  // namespace
