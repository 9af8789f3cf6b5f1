// CAviCodec: writing an image's frames as a clip.
#include <algorithm>
#include <cstring>

#include "imaging/avi/avi_codec.h"
#include "imaging/avi/avi_data_file_io.h"
#include "imaging/avi/avi_mjpeg_coder.h"
#include "imaging/image/image_buf.h"
#include "platform/avi/avi_save_options.h"
#include "platform/avi/avi_writer.h"

namespace {

constexpr uint32_t kFramesPerSecond = 30;

// Padded width: frames are stored with a width raised to a multiple of 4 pixels.
int64_t PaddedWidth(int32_t width) { return (int64_t(width) + 3) / 4 * 4; }

}  // namespace

// Creates the stream on the first write: the frame format (padded width x frame height,
// 8 x bytes per pixel bits, for 1 byte a colour table from the palette in the file's
// B, G, R order, or a grey ramp without a palette) and the compression from the
// settings.
int CAviCodec::StartClip(int32_t width, int32_t height) {
  if (file_ == nullptr) return Fail("AVI::could not open filename %s!\n", Path());
  sink_ = std::make_unique<AviDataFileSink>(file_);
  writer_ = std::make_unique<AviFileWriter>(sink_.get());
  const uint32_t frameBytes = uint32_t(int64_t(height) * frameBpp_ * width);
  std::vector<uint8_t> format(avi::kInfoHeaderBytes + (frameBpp_ == 1 ? avi::kMaxColors * avi::kColorEntryBytes : 0));
  avi::InfoHeader header;
  header.width = width;
  header.height = height;
  header.bitCount = uint16_t(8 * frameBpp_);
  header.imageSize = frameBytes;
  header.colorsUsed = frameBpp_ == 1 ? avi::kMaxColors : 0;
  avi::WriteInfoHeader(header, format.data());
  for (uint32_t i = 0; i < header.colorsUsed; ++i) {
    uint8_t* entry = format.data() + avi::kInfoHeaderBytes + i * avi::kColorEntryBytes;
    const uint8_t* rgb = image_->palette ? image_->palette + 3 * i : nullptr;
    entry[0] = rgb ? rgb[2] : uint8_t(i);
    entry[1] = rgb ? rgb[1] : uint8_t(i);
    entry[2] = rgb ? rgb[0] : uint8_t(i);
  }
  AviStreamInfo info;
  info.scale = 1;
  info.rate = kFramesPerSecond;
  info.suggestedBufferSize = frameBytes;
  // The rectangle's 16-bit fields hold sides up to 32767.
  info.frameRight = int16_t(std::min(width, int32_t(INT16_MAX)));
  info.frameBottom = int16_t(std::min(height, int32_t(INT16_MAX)));
  if (!writer_->CreateStream(info)) return Fail("AVI:could not create video stream for %s!\n", Path());
  AviCompressOptions options;
  if (!AviSaveOptions(&options)) return Fail("AVI:SaveOptions failed.\n");
  options.coder = EncodeMjpegFrame;
  if (!writer_->MakeCompressedStream(options)) return Fail("AVI:MakeCompressedStream failed.\n");
  if (!writer_->SetFormat(format.data(), format.size())) return Fail("AVI:StreamSetFormat failed.\n");
  frameBuffer_.assign(frameBytes, 0);
  return 1;
}

// One frame into the buffer, bottom-up: the frame's first row (image row `firstRow`)
// becomes the buffer's last. 1 byte: the indices, padding zero; 2 bytes: 5:5:5 with the
// first and third channel exchanged; 3 and 4 bytes: first and third byte exchanged, the
// padding repeating the row's last pixel.
void CAviCodec::FillFrameBuffer(int32_t firstRow) {
  const int32_t bpp = frameBpp_;
  const size_t stride = size_t(frameWidth_) * bpp;
  for (int32_t r = 0; r < frameHeight_; ++r) {
    const uint8_t* src = image_->pixels + (int64_t(firstRow) + r) * image_->width * bpp;
    uint8_t* dst = frameBuffer_.data() + size_t(frameHeight_ - 1 - r) * stride;
    if (bpp == 1) {
      std::memcpy(dst, src, size_t(image_->width));
      continue;
    }
    for (int32_t x = 0; x < frameWidth_; ++x, dst += bpp) {
      const uint8_t* p = src + int64_t(x < image_->width ? x : image_->width - 1) * bpp;
      if (bpp == 2) {
        if (x >= image_->width) break;  // padding stays zero
        const uint16_t v = uint16_t(p[0] | p[1] << 8);
        const uint16_t bgr = uint16_t((v & 0x03E0) | (v & 0x1F) << 10 | (v >> 10 & 0x1F));
        dst[0] = uint8_t(bgr);
        dst[1] = uint8_t(bgr >> 8);
      } else {
        dst[0] = p[2];
        dst[1] = p[1];
        dst[2] = p[0];
        if (bpp == 4) dst[3] = p[3];
      }
    }
  }
}

int CAviCodec::WriteFrames(int32_t count) {
  if (count <= 0) count = 1;
  const int32_t bpp = image_->bytesPerPixel;
  if (image_->pixels == nullptr || image_->width <= 0 || image_->height <= 0 || bpp < 1 || bpp > 4) return 0;
  const int64_t width = PaddedWidth(image_->width);
  const int32_t height = image_->height / count;
  if (height < 1 || uint64_t(width) * height * bpp > MaxImageBytes()) {
    return 0;
  }
  if (writer_ == nullptr) {
    frameWidth_ = int32_t(width);
    frameHeight_ = height;
    frameBpp_ = bpp;
    if (!StartClip(frameWidth_, frameHeight_)) {
      writer_.reset();
      return 0;
    }
  } else if (width != frameWidth_ || height != frameHeight_ || bpp != frameBpp_) {
    // Every frame of a clip has the layout of the first.
    return 0;
  }
  for (int32_t k = 0; k < count; ++k) {
    FillFrameBuffer(k * height);
    if (!writer_->WriteKeyFrame(uint32_t(framesWritten_), frameBuffer_.data(), frameBuffer_.size())) {
      return Fail("AVI:could not write frame %d.\n", framesWritten_);
    }
    ++framesWritten_;
  }
  // Headers, index and sizes after every write: the file is a whole clip from here on.
  if (!writer_->Complete()) return Fail("AVI:could not write frame %d.\n", framesWritten_ - 1);
  message_.clear();
  return 1;
}
