// Draws the timing page's clip: a ball bouncing across a light field, a few frames at a
// steady rate, as an uncompressed AVI. Run when the program is built; the argument is
// the file to write.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/avi/avi_io.h"
#include "platform/avi/avi_writer.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr int kFrames = 12;
constexpr std::uint32_t kFramesPerSecond = 12;
constexpr int kRadius = 6;

// Seeks before each write, so the writer may return to earlier offsets. The sink does not own the
// file: main closes it.
class FileSink : public AviByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool WriteAt(std::uint64_t offset, const void* src, std::size_t n) override {
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 && std::fwrite(src, 1, n, file_) == n;
  }

 private:
  std::FILE* file_;
};

// Frame `frame`'s bottom-up rows, 24 bits (B, G, R) per pixel.
std::vector<std::uint8_t> DrawFrame(int frame) {
  // AVI rows are padded to a multiple of 4 bytes: 48 pixels take 144 and need no padding, while 50
  // would take 150 and be padded to 152.
  const int stride = (kWidth * 3 + 3) & ~3;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * kHeight);
  // Runs from 6 in frame 0 to 42 in frame 11, one radius in from either side.
  const int centreX = kRadius + frame * (kWidth - 2 * kRadius) / (kFrames - 1);
  const int phase = frame * 2 - kFrames;
  // A parabola over phase -12 to 10. With row 0 at the bottom, the ball starts at 26, touches down
  // at 6 in frame 6 and is back up at 19 in frame 11. Multiplying before dividing keeps the
  // integer fraction from dropping to 0.
  const int centreY = kRadius + (kHeight - 2 * kRadius) * (phase * phase) / (kFrames * kFrames);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* pixel = rows.data() + y * stride + x * 3;
      const int dx = x - centreX;
      const int dy = y - centreY;
      const bool ball = dx * dx + dy * dy <= kRadius * kRadius;
      pixel[0] = ball ? 0x20 : 0xF0;
      pixel[1] = ball ? 0x60 : 0xE8;
      pixel[2] = ball ? 0xD0 : 0xE0;
    }
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_timing_clip <file.avi>\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  FileSink sink(file);
  AviFileWriter writer(&sink);
  AviStreamInfo stream;
  stream.rate = kFramesPerSecond;
  avi::InfoHeader header;
  header.width = kWidth;
  // A positive height means bottom-up rows, the order DrawFrame produces.
  header.height = kHeight;
  header.bitCount = 24;
  std::vector<std::uint8_t> format(avi::kInfoHeaderBytes);
  avi::WriteInfoHeader(header, format.data());
  // From here `written` carries the first failure along: later steps are skipped, but the file is
  // still closed.
  bool written = writer.CreateStream(stream) && writer.SetFormat(format.data(), format.size());
  for (int frame = 0; written && frame < kFrames; ++frame) {
    const std::vector<std::uint8_t> rows = DrawFrame(frame);
    written = writer.WriteKeyFrame(static_cast<std::uint32_t>(frame), rows.data(), rows.size());
  }
  written = written && writer.Complete();
  // Closing flushes buffered bytes, so a failure here also means an incomplete file, which is
  // removed below.
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "make_timing_clip: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
