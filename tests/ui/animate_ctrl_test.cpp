// The animation control: clips written by the project's AVI writer (24-bit and 8-bit
// with a palette) and one made by ffmpeg, opened, played, stopped and sought, judged on
// the X screen by ImageMagick; files that hold no playable clip are refused.
#include "ui/animate_ctrl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/avi/avi_io.h"
#include "platform/avi/avi_writer.h"
#include "platform/message_box.h"
#include "ui/controls_fixture.h"

namespace gui_test {
namespace {

// Writes small AVI clips of solid colours, opens them in an animation control on a dialog and
// reads screen pixels to tell which frame shows. In the four-colour clip each frame has its own
// colour, so a colour stands for a frame number. Painting and playing need the message loop, so a
// test pumps it after an action and before it looks at the screen. The dialog logs start and stop
// notices in one list, which a test clears before a step whose notices it wants to check alone.
constexpr int kWidth = 32;
constexpr int kHeight = 24;

class VectorSink : public AviByteSink {
 public:
  bool WriteAt(uint64_t offset, const void* src, size_t n) override {
    // Grows only when a write reaches past the end, so a write at an earlier offset replaces bytes
    // and keeps the rest. Four bytes at offset 100 of an empty sink give 104 bytes, the first 100
    // of them zero.
    if (bytes.size() < offset + n) bytes.resize(offset + n);
    std::memcpy(bytes.data() + offset, src, n);
    return true;
  }
  std::vector<uint8_t> bytes;
};

// A clip of solid frames at `fps`: 24-bit frames of the colours (R, G, B), or 8-bit
// frames of palette index k with the colours as the palette. A 24-bit frame may have a
// 4-pixel ring of another colour round its edge.
bool WriteClip(const std::string& path, const std::vector<std::array<uint8_t, 3>>& colours, bool palette,
               uint32_t fps, const std::array<uint8_t, 3>* ring = nullptr) {
  VectorSink sink;
  AviFileWriter writer(&sink);
  AviStreamInfo stream;
  stream.rate = fps;
  avi::InfoHeader header;
  header.width = kWidth;
  header.height = kHeight;
  header.bitCount = palette ? 8 : 24;
  // Zero for 24-bit clips makes the format block end right after the header; a palette of two
  // colours adds two entries.
  header.colorsUsed = palette ? static_cast<uint32_t>(colours.size()) : 0;
  std::vector<uint8_t> format(avi::kInfoHeaderBytes + header.colorsUsed * avi::kColorEntryBytes);
  avi::WriteInfoHeader(header, format.data());
  for (size_t k = 0; palette && k < colours.size(); ++k) {
    uint8_t* entry = format.data() + avi::kInfoHeaderBytes + k * avi::kColorEntryBytes;
    // Palette entries are stored blue, green, red, while the colours come in as red, green, blue.
    // The fourth byte keeps the zero the vector started with.
    entry[0] = colours[k][2];
    entry[1] = colours[k][1];
    entry[2] = colours[k][0];
  }
  if (!writer.CreateStream(stream) || !writer.SetFormat(format.data(), format.size())) return false;
  // At 32 pixels a row takes 96 bytes in 24-bit and 32 bytes in 8-bit, both already multiples of
  // four, so these clips have no row padding.
  const size_t stride = avi::RowStride(kWidth, header.bitCount);
  for (size_t k = 0; k < colours.size(); ++k) {
    // For a palette clip this fill is the whole picture, every pixel holding index k. For a 24-bit
    // clip the loops below overwrite it.
    std::vector<uint8_t> bits(stride * kHeight, static_cast<uint8_t>(k));
    for (int y = 0; !palette && y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = bits.data() + y * stride + x * 3;
        // In the 32 x 24 frame this leaves x 4 to 27 and y 4 to 19 for the frame's own colour. The
        // ring is symmetric, so the bottom-up row order does not matter.
        const bool edge = ring && (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4);
        const std::array<uint8_t, 3>& colour = edge ? *ring : colours[k];
        p[0] = colour[2];
        p[1] = colour[1];
        p[2] = colour[0];
      }
    }
    if (!writer.WriteKeyFrame(static_cast<uint32_t>(k), bits.data(), bits.size())) return false;
  }
  if (!writer.Complete()) return false;
  // The temporary stream closes at the end of this statement, so the file can be opened as soon as
  // the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(sink.bytes.data()),
                                              static_cast<std::streamsize>(sink.bytes.size()));
  return true;
}

class AnimationDialog : public ControlsDialog {
 public:
  explicit AnimationDialog(CWnd* parent) : ControlsDialog(parent) {
    AddNotify(kAnimation, ACN_START, [this] { told.push_back(ACN_START); });
    AddNotify(kAnimation, ACN_STOP, [this] { told.push_back(ACN_STOP); });
  }
  std::vector<unsigned> told;
};

class AnimationTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so without this
    // check the dialog would be built on a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    dialog_ = std::make_unique<AnimationDialog>(frame_);
    // Must be set before ShowDialog, since the exchange is what ties animation_ to the dialog's
    // control.
    dialog_->exchange = [this](CDataExchange* dx) { DDX_Control(dx, kAnimation, animation_); };
    ShowDialog(*dialog_);
  }
  void TearDown() override {
    // The dialog has frame_ as its parent, so it goes before the base class takes its own windows
    // down.
    dialog_.reset();
    ControlsTest::TearDown();
  }
  std::string Centre() { return ScreenColourAt(animation_, POINT{kWidth / 2, kHeight / 2}); }

  CAnimateCtrl animation_;
  std::unique_ptr<AnimationDialog> dialog_;
};

// Index k is frame k of the clip, and kNames lists the same colours in the same order as the
// screen reader spells them.
const std::vector<std::array<uint8_t, 3>> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const char* const kNames[] = {"#FF0000", "#00FF00", "#0000FF", "#FFFFFF"};

TEST_F(AnimationTest, PlaysStopsAndSeeksFramesOfOurClip) {
  const std::string clip = folder_->Path() + "/four.avi";
  ASSERT_TRUE(WriteClip(clip, kColours, false, 20));
  ASSERT_TRUE(animation_.Open(clip));
  PumpFor(100);
  const RECT size = animation_.GetClientRect();
  EXPECT_EQ(size.right, kWidth) << "without ACS_CENTER the control takes the frame size";
  EXPECT_EQ(size.bottom, kHeight);
  EXPECT_EQ(Centre(), kNames[0]) << "the first frame shows after opening";
  EXPECT_FALSE(animation_.IsPlaying());

  // 0xFFFF as the end means the last frame, and as the repeat count it means play until stopped.
  ASSERT_TRUE(animation_.Play(0, 0xFFFF, 0xFFFF));
  EXPECT_TRUE(animation_.IsPlaying());
  std::set<std::string> seen;
  // At 20 frames a second a frame lasts 50 ms and a round 200 ms. The waits of 30, 55 and 80 ms,
  // four times over, add up to 660 ms, more than three rounds.
  for (int i = 0; i < 12; ++i) {
    PumpFor(30 + 25 * (i % 3));  // uneven, so the frames seen do not repeat in step
    seen.insert(Centre());
  }
  EXPECT_GE(seen.size(), 3u) << "frames follow each other";
  for (const std::string& colour : seen) EXPECT_NE(std::find(std::begin(kNames), std::end(kNames), colour), std::end(kNames)) << colour;

  ASSERT_TRUE(animation_.Stop());
  EXPECT_FALSE(animation_.IsPlaying());
  const std::string stopped = Centre();
  PumpFor(200);
  EXPECT_EQ(Centre(), stopped) << "a stopped clip keeps its frame";
  // Endless play gives one start and one stop, not a pair for each round.
  EXPECT_EQ(dialog_->told, (std::vector<unsigned>{ACN_START, ACN_STOP}));

  // Frames 1 to 2 once: it stops by itself on frame 2.
  dialog_->told.clear();
  ASSERT_TRUE(animation_.Play(1, 2, 1));
  // Two frames take about 100 ms, so 400 ms leaves room for a slow machine.
  PumpFor(400);
  EXPECT_FALSE(animation_.IsPlaying());
  EXPECT_EQ(Centre(), kNames[2]);
  EXPECT_EQ(dialog_->told, (std::vector<unsigned>{ACN_START, ACN_STOP}));

  dialog_->told.clear();
  // The order matters: 4 is one past the last frame and is refused, so the screen must still show
  // frame 1 from the seek before it.
  const struct {
    unsigned frame;
    bool ok;
    const char* colour;
  } seeks[] = {{3, true, kNames[3]}, {0xFFFF, true, kNames[3]}, {1, true, kNames[1]}, {4, false, kNames[1]}};
  for (const auto& seek : seeks) {
    EXPECT_EQ(animation_.Seek(seek.frame), seek.ok) << seek.frame;
    PumpFor(50);
    EXPECT_EQ(Centre(), seek.colour) << seek.frame;
  }
  EXPECT_FALSE(animation_.Play(2, 1, 1)) << "a range that runs backwards";
  EXPECT_TRUE(dialog_->told.empty()) << "single frames tell nothing";
}

TEST_F(AnimationTest, ClipsOfOtherLayoutsShowTheirColours) {
  std::string log;
  const std::string outside = folder_->Path() + "/cyan.avi";
  // The using declaration makes Run public here, so the test can call it without a scratch folder
  // object.
  struct Tools : ScratchFolder {
    using ScratchFolder::Run;
  };
  // A clip from another program checks the reader against more than the project's own writer.
  ASSERT_EQ(Tools::Run("ffmpeg -v error -y -f lavfi -i color=c=0x00FFFF:s=32x24:d=0.3:r=10 -c:v rawvideo "
                       "-pix_fmt bgr24 " + Quote(outside), &log), 0) << log;
  const std::string palette = folder_->Path() + "/palette.avi";
  ASSERT_TRUE(WriteClip(palette, {{255, 255, 0}, {255, 0, 255}}, true, 10));

  // The centred palette clip stays last, because the seek after the loop works on whatever clip
  // was opened last. Its probe (50, 40) is the middle of the 100 x 80 control.
  const struct {
    std::string path;
    std::uint32_t style;
    POINT probe;
    const char* colour;
  } cases[] = {
      {outside, 0, {kWidth / 2, kHeight / 2}, "#00FFFF"},
      {palette, 0, {kWidth / 2, kHeight / 2}, "#FFFF00"},
      {palette, ACS_CENTER, {50, 40}, "#FFFF00"},
  };
  for (const auto& c : cases) {
    // The first argument removes and the second adds, so ACS_CENTER left by an earlier case cannot
    // carry over.
    animation_.ModifyStyle(ACS_CENTER, c.style);
    // Opening without ACS_CENTER shrinks the control to the frame, so its size is set again for
    // each case.
    animation_.MoveWindow(0, 0, 100, 80);
    ASSERT_TRUE(animation_.Open(c.path)) << c.path;
    PumpFor(100);
    EXPECT_EQ(ScreenColourAt(animation_, c.probe), c.colour) << c.path;
    if (c.style == ACS_CENTER) {
      EXPECT_EQ(animation_.GetClientRect().right, 100) << "a centring control keeps its size";
      EXPECT_NE(ScreenColourAt(animation_, POINT{2, 2}), c.colour) << "outside the centred frame";
    }
  }
  ASSERT_TRUE(animation_.Seek(1));
  PumpFor(50);
  EXPECT_EQ(ScreenColourAt(animation_, POINT{50, 40}), "#FF00FF");
}

TEST_F(AnimationTest, TransparentClipsShowTheDialogWhereTheFirstPixelsColourIs) {
  // A yellow frame in a magenta ring, centred in the control: with ACS_TRANSPARENT the
  // ring and the space round the frame show the dialog, as a bare part of it does.
  const std::string clip = folder_->Path() + "/ringed.avi";
  const std::array<uint8_t, 3> magenta = {255, 0, 255};
  ASSERT_TRUE(WriteClip(clip, {{255, 255, 0}}, false, 10, &magenta));
  // Beside the OK button the dialog is bare.
  const RECT ok = dialog_->GetDlgItem(IDOK)->GetWindowRect();
  // Only the height of this point is used; the sample itself is taken 3 pixels in from the
  // dialog's right edge.
  const POINT okMiddle = dialog_->ScreenToClient(POINT{ok.right, (ok.top + ok.bottom) / 2});
  const std::string dialogColour =
      ScreenColourAt(*dialog_, POINT{dialog_->GetClientRect().right - 3, okMiddle.y});
  // The centred frame starts at (34, 28), so this is (35, 29), one pixel inside the corner and
  // well within the 4-pixel ring.
  const POINT ring = {(100 - kWidth) / 2 + 1, (80 - kHeight) / 2 + 1};
  const struct {
    std::uint32_t style;
    std::string ring;
  } cases[] = {
      {ACS_CENTER, "#FF00FF"},
      {ACS_CENTER | ACS_TRANSPARENT, dialogColour},
  };
  // The opaque case shows that the ring really is drawn in magenta; the transparent one then shows
  // the same pixel giving way to the dialog.
  for (const auto& c : cases) {
    animation_.ModifyStyle(ACS_TRANSPARENT, c.style);
    animation_.MoveWindow(0, 0, 100, 80);
    ASSERT_TRUE(animation_.Open(clip));
    PumpFor(100);
    EXPECT_EQ(ScreenColourAt(animation_, POINT{50, 40}), "#FFFF00") << c.style;
    EXPECT_EQ(ScreenColourAt(animation_, ring), c.ring) << c.style;
  }
  EXPECT_EQ(ScreenColourAt(animation_, POINT{2, 2}), dialogColour) << "round the frame";
}

TEST_F(AnimationTest, FilesWithoutAPlayableClipAreRefusedAndLeaveTheControlEmpty) {
  const std::string good = folder_->Path() + "/good.avi";
  ASSERT_TRUE(WriteClip(good, kColours, false, 20));
  std::ifstream in(good, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(folder_->Path() + "/" + name, std::ios::binary) << content;
    return folder_->Path() + "/" + name;
  };
  std::string wave = bytes;
  // Bytes 8 to 11 of a RIFF file name its form. The replacements here and below keep the length,
  // so sizes and offsets in the file still hold.
  wave.replace(8, 4, "WAVE");
  std::string noVideo = bytes;
  const size_t vids = noVideo.find("vids");
  ASSERT_NE(vids, std::string::npos);
  noVideo.replace(vids, 4, "auds");
  std::string compressed = bytes;
  const size_t strf = compressed.find("strf");
  ASSERT_NE(strf, std::string::npos);
  // Eight bytes skip the chunk's id and size; 16 more pass the header's size, width, height,
  // planes and bit count (4 + 4 + 4 + 2 + 2).
  compressed.replace(strf + 8 + 16, 4, "XVID");  // the format's compression id

  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", folder_->Path() + "/missing.avi"},
      {"text", write("text.avi", "no clip in here")},
      {"empty", write("empty.avi", "")},
      {"a RIFF WAVE", write("wave.avi", wave)},
      {"no video stream", write("novideo.avi", noVideo)},
      {"frames of an unknown compressor", write("xvid.avi", compressed)},
      {"cut inside the headers", write("cut.avi", bytes.substr(0, 100))},
  };
  for (const auto& c : cases) {
    // The good clip is opened again for each case, so there is an old frame that the refused file
    // must clear away.
    ASSERT_TRUE(animation_.Open(good));
    PumpFor(50);
    ASSERT_EQ(Centre(), kNames[0]);
    dialog_->told.clear();
    EXPECT_FALSE(animation_.Open(c.path)) << c.what;
    PumpFor(50);
    EXPECT_NE(Centre(), kNames[0]) << c.what << ": the old frame is gone";
    EXPECT_FALSE(animation_.Play(0, 0xFFFF, 1)) << c.what << ": nothing to play";
    EXPECT_FALSE(animation_.IsPlaying()) << c.what;
  }
}

}  // namespace
}  // namespace gui_test
