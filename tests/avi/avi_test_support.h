// Helpers of the AVI tests: the outside tools (ffprobe for a clip's stream facts,
// ffmpeg to make clips and to decode them to R, G, B frames) and strip images.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "images/image_buf_support.h"
#include "platform/scoped_test_home.h"

// Frame k (width x height pixels) of decoded R, G, B frames.
inline Rgb24 FrameOf(const std::string& rgb, int32_t width, int32_t height, int k) {
  const size_t bytes = size_t(width) * height * 3;
  Rgb24 frame{width, height, {}};
  if (rgb.size() >= (k + 1) * bytes) frame.bytes.assign(rgb.begin() + k * bytes, rgb.begin() + (k + 1) * bytes);
  return frame;
}

// Largest difference of any byte of two pictures of the same size; 256 when they differ
// in size.
inline int MaxDifference(const Rgb24& a, const Rgb24& b) {
  if (a.width != b.width || a.height != b.height || a.bytes.size() != b.bytes.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.bytes.size(); ++i) worst = std::max(worst, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
  return worst;
}

// A vertical strip of `frames` test pictures, each frame starting with a pure red row
// so colour swaps show. `flat` makes each frame a red upper half and a lower half of
// its own colour (multiples of 51), which lossy coding keeps.
inline Rgb24 StripPicture(int32_t width, int32_t frameHeight, int frames, int levels = 256, bool flat = false) {
  Rgb24 strip{width, frameHeight * frames, {}};
  for (int k = 0; k < frames; ++k) {
    Rgb24 frame = TestPicture(width, frameHeight, uint32_t(k + 1), levels);
    for (int32_t i = flat ? width * frameHeight / 2 : int32_t(frame.bytes.size() / 3); i < width * frameHeight; ++i) {
      frame.bytes[3 * i] = 0;
      frame.bytes[3 * i + 1] = uint8_t(51 * (k + 1));
      frame.bytes[3 * i + 2] = 204;
    }
    for (int32_t i = 0; i < (flat ? width * frameHeight / 2 : 0); ++i) {
      frame.bytes[3 * i] = 255;
      frame.bytes[3 * i + 1] = 0;
      frame.bytes[3 * i + 2] = 0;
    }
    for (int32_t x = 0; x < width; ++x) {
      frame.bytes[3 * x] = 255;
      frame.bytes[3 * x + 1] = 0;
      frame.bytes[3 * x + 2] = 0;
    }
    strip.bytes.insert(strip.bytes.end(), frame.bytes.begin(), frame.bytes.end());
  }
  return strip;
}

// A scratch folder and a private settings store for each test, and the outside tools.
class AviClipTest : public ScratchFolder {
 protected:
  // ffprobe's view of the first video stream, frames counted by decoding.
  static std::map<std::string, std::string> ProbeVideo(const std::string& path) {
    std::string out;
    Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=codec_name,width,height,r_frame_rate,nb_read_frames "
                       "-of default=noprint_wrappers=1 " + Quote(path), &out);
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
  }

  // Every frame of a clip as ffmpeg decodes it, R, G, B, one frame after the other.
  static std::string DecodeWithFfmpeg(const std::string& clip, const std::string& rgbOut) {
    std::string log;
    EXPECT_EQ(Run("ffmpeg -v error -y -i " + Quote(clip) +
                                 " -f rawvideo -pix_fmt rgb24 " + Quote(rgbOut), &log), 0) << log;
    return ReadBytes(rgbOut);
  }


  ScopedTestHome home_;
};

// Mean difference of the bytes of two pictures of the same size.
inline double MeanDifference(const Rgb24& a, const Rgb24& b) {
  if (a.bytes.size() != b.bytes.size() || a.bytes.empty()) return 256;
  double sum = 0;
  for (size_t i = 0; i < a.bytes.size(); ++i) sum += std::abs(int(a.bytes[i]) - int(b.bytes[i]));
  return sum / double(a.bytes.size());
}

// Rows [first, first + count) of a picture.
inline Rgb24 RowsOf(const Rgb24& picture, int32_t first, int32_t count) {
  const size_t row = size_t(picture.width) * 3;
  Rgb24 part{picture.width, count, {}};
  part.bytes.assign(picture.bytes.begin() + first * row, picture.bytes.begin() + (first + count) * row);
  return part;
}
