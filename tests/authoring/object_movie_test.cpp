// The QuickTime VR object movie, judged by ffprobe, ffmpeg, qtdump, ImageMagick and an
// atom walker of the tests' own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/object_movie.h"
#include "common/file_bytes.h"
#include "common/qt_atom_walk.h"
#include "imaging/scratch_folder.h"

namespace {

// QuickTime stores its numbers big-endian, so every field these tests check is read through here
// rather than straight from memory.
std::uint32_t BigU32(const std::string& b, std::size_t at) { return qt_walk_detail::U32(b, at); }
// The byte order is put right on the integer first; memcpy then reinterprets the four bytes as a
// float without breaking the aliasing rules a pointer cast would break.
float BigF32(const std::string& b, std::size_t at) {
  const std::uint32_t bits = BigU32(b, at);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// The data of the first atom of `type` after `from` (the QT atom containers' atoms have
// 20-byte headers: size, type, id, 0, child count, 0).
std::string QtAtomData(const std::string& file, const char* type) {
  // This is a plain byte search, so `at` lands on the type field and the atom's size lies in the
  // four bytes before it. A match below offset 4 has no room for a size and counts as not found,
  // which gives an empty string.
  const std::size_t at = file.find(type);
  if (at == std::string::npos || at < 4) return {};
  const std::uint32_t size = BigU32(file, at - 4);
  // The header is 20 bytes, four of them ahead of the type, so the data starts 16 past it. An
  // 'obji' atom of size 108, for example, yields 88 bytes.
  return file.substr(at + 16, size - 20);
}

// Track sizes in the order of the tracks (from each 'tkhd').
std::vector<std::pair<int, int>> TrackSizes(const std::string& file) {
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t at = file.find("tkhd"); at != std::string::npos; at = file.find("tkhd", at + 4)) {
    const std::size_t body = at + 4;
    // In a version 0 track header, width and height are the last two fields, 76 and 80 bytes into
    // the body. Both are 16.16 fixed point, so the shift keeps the whole pixels: 0x00860000
    // becomes 134.
    sizes.emplace_back(int(BigU32(file, body + 76) >> 16), int(BigU32(file, body + 80) >> 16));
  }
  return sizes;
}

// googletest builds a new fixture for each test, so each has its own scratch folder. The checks
// that list the folder rely on nothing else writing there.
class ObjectMovieTest : public testing::Test {
 protected:
  ObjectMovieTest() : folder_("vxq-movie-") {}
  std::string At(const std::string& name) const { return folder_.Path() + "/" + name; }

  // `frames` ImageMagick pictures of width x height stacked into one RGB strip; each
  // frame is also kept as "frame<k>.png".
  std::vector<std::uint8_t> MakeStrip(int frames, int width, int height) {
    static const char* const kColours[] = {"red", "blue", "green", "yellow", "purple", "orange", "cyan", "gray"};
    std::vector<std::uint8_t> strip;
    for (int k = 0; k < frames; ++k) {
      const std::string png = At("frame" + std::to_string(k) + ".png");
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      std::string out;
      // Each frame runs between a colour pair of its own (frame 0 red to yellow, frame 1 blue to
      // purple), so that a frame in the wrong place can be told by its picture. f.rgb is
      // headerless, three bytes a pixel, and is overwritten for each frame.
      EXPECT_EQ(RunCommand("convert -size " + size + " gradient:" + kColours[k % 8] + "-" + kColours[(k + 3) % 8] +
                           " " + Quote(png) + " && convert " + Quote(png) + " -depth 8 " + Quote("rgb:" + At("f.rgb")),
                           &out),
                0)
          << out;
      const std::string rgb = ReadBytes(At("f.rgb"));
      // Appending whole pictures row after row stacks the frames top to bottom, which is why
      // callers pass the frame height times the frame count as the strip's height.
      strip.insert(strip.end(), rgb.begin(), rgb.end());
    }
    return strip;
  }

  TempFolder folder_;
};

TEST_F(ObjectMovieTest, MovieIsAnObjectNodeOverJpegFramesThatOutsideToolsRead) {
  constexpr int kFrames = 4, kWidth = 160, kHeight = 120;
  const std::vector<std::uint8_t> strip = MakeStrip(kFrames, kWidth, kHeight);
  const std::string target = At("turntable.mov");
  // Files of the names the movie's intermediates once had belong to the user.
  WriteBytes(target + ".tmp", "mine");
  WriteBytes(At("turntable.mot"), "mine too");
  ASSERT_EQ(WriteObjectMovie(target.c_str(), strip.data(), kWidth, kHeight * kFrames, 380, 210, kFrames, 75, 2.0f), 1);
  EXPECT_EQ(ReadBytes(target + ".tmp"), "mine");
  EXPECT_EQ(ReadBytes(At("turntable.mot")), "mine too");
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
  }

  const std::string file = ReadBytes(target);
  const QtWalk walk = WalkQuickTime(file);
  ASSERT_EQ(walk.error, "");
  EXPECT_EQ(walk.topLevel, (std::vector<std::string>{"moov", "mdat"}));
  EXPECT_EQ(walk.counts.at("moov.trak"), 3);
  EXPECT_EQ(walk.counts.at("moov.udta.ctyp"), 1);
  ASSERT_EQ(walk.samples.size(), 3u);
  // One sample per frame in the video track; the two data tracks, 'qtvr' and 'obje', hold a single
  // sample each that spans the whole movie.
  EXPECT_EQ(walk.samples[0].size(), std::size_t(kFrames));
  EXPECT_EQ(walk.samples[1].size(), 1u);
  EXPECT_EQ(walk.samples[2].size(), 1u);
  // The object track's sample description: size 16, 'obje', the rest zero.
  EXPECT_EQ(walk.sampleDescriptions[2], std::string("\0\0\0\x10obje", 8) + std::string(8, '\0'));
  EXPECT_EQ(walk.sampleDescriptions[0].size(), 86u);
  // Quality 75 on a scale to 1023 is 76725 / 100, cut to 767 by the integer division. The qtdump
  // check below expects the same number.
  EXPECT_EQ(BigU32(walk.sampleDescriptions[0], 28), 75u * 1023u / 100u);  // spatial quality

  std::string out;
  ASSERT_EQ(RunCommand("ffprobe -v error -count_frames -show_entries "
                       "stream=codec_type,codec_tag_string,width,height,nb_read_frames,time_base -of csv=p=0 " +
                           Quote(target),
                       &out),
            0)
      << out;
  // The data tracks have no width or height, so ffprobe leaves those columns out, and it has no
  // frames to count for them.
  EXPECT_EQ(out, "video,jpeg,160,120,1/600,4\ndata,qtvr,1/600,N/A\ndata,obje,1/600,N/A\n");

  // qtdump reads the whole structure (under a time limit: it loops on broken files).
  ASSERT_EQ(RunCommand("timeout 20 qtdump " + Quote(target), &out), 0) << out;
  // The numbers hang together: 4 frames of 300 units make the duration of 1200, two seconds at a
  // time scale of 600. Strings that span several lines also pin the order of the fields. The
  // references tie the tracks up: 'obje' leads to track 3, and 'imgt' leads back to the pictures
  // in track 1.
  for (const char* expected :
       {"time_scale 600\n  duration 1200", "next_track_id 4", "ctyp:      qtvr", "count 4 duration 300",
        "format jpeg", "spatial_quality 767", "reference type 1 type: obje\n     track indices: 1\n       track_index 0: 3",
        "reference type 1 type: imgt\n     track indices: 1\n       track_index 0: 1", "default node 1",
        "node type obje", "format obje", "count 1 duration 1200", "view duration 300\n columns 4\n rows 1",
        "mouse motion scale 180.000000\n minimum pan 0.000000\n maximum pan 360.000000\n default pan 0.000000",
        "minimum tilt 90.000000\n maximum tilt -20.000000\n default tilt 90.000000\n minimum fov 90.000000",
        "fov 180.000000\n default fov 180.000000", "view rate 1.000000\n frame rate 1.000000",
        "animation settings 0\n control settings 69", "node id 1"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected;
  }

  // Each frame ffmpeg decodes is its picture; a sample copied out is a JPEG of quality 75.
  ASSERT_EQ(RunCommand("ffmpeg -v error -i " + Quote(target) + " -map 0:v:0 -fps_mode passthrough " +
                           Quote(At("out%d.png")),
                       &out),
            0)
      << out;
  for (int k = 0; k < kFrames; ++k) {
    // ffmpeg numbers its pictures from 1, so frame k is out<k+1>.png. Passthrough keeps it from
    // repeating or dropping frames, which would shift that pairing.
    const std::string decoded = At("out" + std::to_string(k + 1) + ".png");
    // The exit status is not checked because compare also returns non-zero when pictures merely
    // differ, as they do after JPEG. The metric goes to stderr, hence the redirection.
    RunCommand("compare -metric RMSE " + Quote(decoded) + " " + Quote(At("frame" + std::to_string(k) + ".png")) +
                   " null: 2>&1",
               &out);
    const std::size_t open = out.find('(');
    ASSERT_NE(open, std::string::npos) << out;
    // The number in brackets is the error scaled to 0..1; stod stops at the closing bracket. The
    // limit of 0.02 leaves room for JPEG loss.
    EXPECT_LT(std::stod(out.substr(open + 1)), 0.02) << "frame " << k << ": " << out;
    // The counter-check: the decoded frame must be clearly unlike the next picture, or a swapped
    // order could pass. The last frame has no next one.
    if (k + 1 < kFrames) {
      RunCommand("compare -metric RMSE " + Quote(decoded) + " " + Quote(At("frame" + std::to_string(k + 1) + ".png")) +
                     " null: 2>&1",
                 &out);
      EXPECT_GT(std::stod(out.substr(out.find('(') + 1)), 0.1) << "frame " << k << " is not in its place";
    }
  }
  const auto [offset, size] = walk.samples[0][1];
  WriteBytes(At("sample.jpg"), file.substr(offset, size));
  ASSERT_EQ(RunCommand("identify -format %Q " + Quote(At("sample.jpg")), &out), 0) << out;
  // identify estimates the quality from the JPEG's quantisation tables, so the result is only held
  // to within 5.
  EXPECT_NEAR(std::stoi(out), 75, 5);

  // The object sample field by field.
  const std::string obji = QtAtomData(file, "obji");
  // 88 bytes: six 16-bit numbers (12), three 32-bit ones (12), fourteen floats (56) and two 32-bit
  // settings (8).
  ASSERT_EQ(obji.size(), 88u);
  const std::string head = obji.substr(0, 12);
  // The length is given explicitly because the literal holds zero bytes, at the first of which a
  // plain C string would end.
  EXPECT_EQ(head, std::string("\0\2\0\0\0\1\0\1\0\1\0\1", 12));
  EXPECT_EQ(BigU32(obji, 12), 300u);  // view duration
  EXPECT_EQ(BigU32(obji, 16), std::uint32_t(kFrames));
  EXPECT_EQ(BigU32(obji, 20), 1u);
  // Same order as in the qtdump output above: motion scale, pan limits and default, tilt limits
  // and default, then the fields of view. The eighth, 90, is the full 180 divided by the zoom of
  // 2.0 passed in.
  const float floats[] = {180, 0, 360, 0, 90, -20, 90, 90, 180, 180, 0, 0, 1, 1};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(BigF32(obji, 24 + 4 * i), floats[i]) << "float at " << 24 + 4 * i;
  // The last byte, 0x45, is the 69 that qtdump shows as control settings.
  EXPECT_EQ(obji.substr(80), std::string("\0\0\0\0\0\0\0\x45", 8));
}

TEST_F(ObjectMovieTest, TracksFitTheFramesIntoThePage) {
  const struct {
    int frameWidth, frameHeight, pageWidth, pageHeight;
    int trackWidth, trackHeight;
  } cases[] = {
      {200, 100, 300, 300, 300, 134},  // wider than the page: 300 x 150 less 16
      {100, 200, 300, 300, 150, 284},  // narrower: 150 x 300 less 16
      {40, 20, 40, 20, 40, 16},        // a movie 20 high gives tracks of at least 16
  };
  for (const auto& c : cases) {
    // Two flat grey frames: only the track sizes matter here, not the picture.
    const std::vector<std::uint8_t> strip(std::size_t(c.frameWidth) * c.frameHeight * 3 * 2, 128);
    const std::string target = At("size.mov");
    ASSERT_EQ(WriteObjectMovie(target.c_str(), strip.data(), c.frameWidth, c.frameHeight * 2, c.pageWidth,
                               c.pageHeight, 2, 75, 2.0f),
              1);
    const auto sizes = TrackSizes(ReadBytes(target));
    ASSERT_EQ(sizes.size(), 3u);
    // All three tracks must share one size, the data tracks as well as the video.
    for (const auto& size : sizes) {
      EXPECT_EQ(size, std::make_pair(c.trackWidth, c.trackHeight)) << c.frameWidth << "x" << c.frameHeight;
    }
  }
}

TEST_F(ObjectMovieTest, FailuresWriteNothingAndKeepTheOldFile) {
  const std::vector<std::uint8_t> strip(64 * 32 * 3, 7);
  const std::string target = At("old.mov");
  WriteBytes(target, "old movie");
  EXPECT_EQ(WriteObjectMovie(target.c_str(), strip.data(), 64, 32, 300, 300, 0, 75, 2.0f), 0);   // no frames
  // 32 rows shared among 64 frames come to 0 rows each in integer division.
  EXPECT_EQ(WriteObjectMovie(target.c_str(), strip.data(), 64, 32, 300, 300, 64, 75, 2.0f), 0);  // frames of height 0
  EXPECT_EQ(WriteObjectMovie(target.c_str(), nullptr, 64, 32, 300, 300, 2, 75, 2.0f), 0);
  EXPECT_EQ(WriteObjectMovie(At("missing/new.mov").c_str(), strip.data(), 64, 32, 300, 300, 2, 75, 2.0f), 0);
  EXPECT_EQ(ReadBytes(target), "old movie");
  // The old movie is the only entry left, so no failed call leaves a partial or temporary file
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
}

TEST(ObjectViewAngles, ColumnsShareTheTurnAndRowsTheTilt) {
  // One view lasts 60 units, so time / 60 is the view's index, counted along the rows. At 60 * 5
  // with 4 columns it is view 5: row 1, column 1. The pan is 360 / 4 = 90 and the tilt is 90 - 110
  // / 2 = 35. A part turn divides by one column less: 180 / 3 * 3 = 180.
  const struct {
    long time;
    int columns, rows;
    float endPan;
    float pan, tilt;
  } cases[] = {
      {0, 8, 1, 360, 0, 90},        // the start view
      {60 * 3, 8, 1, 360, 135, 90}, // a full turn: the last column stops short of it
      {60 * 3, 4, 1, 180, 180, 90}, // a part turn: the last column reaches its end
      {60 * 5, 4, 3, 360, 90, 35},  // second row of three: half way down
      {60 * 2, 1, 1, 360, 0, 90},   // one column
  };
  for (const auto& c : cases) {
    // No case expects -1, so an angle left unwritten fails the test.
    float pan = -1, tilt = -1;
    ObjectViewAngles(c.time, 60, c.columns, c.rows, 1, 0.0f, c.endPan, 90.0f, -20.0f, &pan, &tilt);
    EXPECT_FLOAT_EQ(pan, c.pan) << c.time << " " << c.columns;
    EXPECT_FLOAT_EQ(tilt, c.tilt) << c.time << " " << c.rows;
  }
}

TEST(ObjectSample, MinimumFieldOfViewFollowsTheZoom) {
  QtMovie frames;
  std::vector<std::uint8_t> strip(16 * 16 * 3 * 2, 50);
  ASSERT_EQ(BuildFrameMovie(frames, strip.data(), 3, 16, 32, 0, 0, 2, 75), 1);
  QtTrack object;
  ASSERT_EQ(BuildObjectSample(frames, object, 2, 1.5f), kQtNoErr);  // maximum zoom 50
  const std::string sample(object.data.begin(), object.data.end());
  // Offset 52 is the eighth float (24 + 7 * 4), the minimum field of view: 180 / 1.5 = 120.
  EXPECT_EQ(BigF32(QtAtomData(sample, "obji"), 52), 120.0f);
  // The single object sample lasts as long as both frames together, 2 * 300.
  EXPECT_EQ(object.sampleDurations, std::vector<std::uint32_t>{600});
  QtMovie empty, work;
  // A movie without a video track has nothing to copy, and that is reported as a parameter error,
  // as is a null movie in the next call.
  EXPECT_EQ(CopyVideoTrack(empty, work, nullptr), kQtParamErr);
  EXPECT_EQ(SetControllerType(nullptr, FourCC("qtvr")), kQtParamErr);
}

}  // namespace
