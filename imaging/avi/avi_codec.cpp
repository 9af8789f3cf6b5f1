// CAviCodec: modes, diagnostics and reading a frame.
#include "imaging/avi/avi_codec.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "imaging/avi/avi_data_file_io.h"
#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "platform/avi/avi_reader.h"
#include "platform/avi/avi_writer.h"
#include "platform/heap.h"

CAviCodec::CAviCodec(CImageBuf* image) : CImgCodec(image) {}

// The clip is complete after every write, so only the handles go; members are released
// before the base class frees the file.
CAviCodec::~CAviCodec() = default;

int CAviCodec::Load() {
  mode_ = kModeReading;
  return SelectFrame(0);
}

int CAviCodec::Save() {
  mode_ = kModeWriting;
  return WriteFrames(image_->frames);
}

int CAviCodec::ReadHeader() { return 1; }

int CAviCodec::SelectFrame(int32_t frame) {
  switch (mode_) {
    case kModeReading: return ReadFrame(frame);
    case kModeWriting: return WriteFrames(1);
    default: return 0;
  }
}

int CAviCodec::Fail(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  message_ = text;
  return 0;
}

const char* CAviCodec::Path() const { return file_ != nullptr ? file_->GetPath() : ""; }

int CAviCodec::OpenClip() {
  if (file_ == nullptr || !file_->Reopen(CDataFile::kModeRead)) {
    return Fail("AVI::could not open filename %s!\n", Path());
  }
  source_ = std::make_unique<AviDataFileSource>(file_);
  reader_ = std::make_unique<AviFileReader>();
  if (!reader_->Open(source_.get())) {
    reader_.reset();
    return Fail("AVI:%s does not appear to be an AVI file!\n", Path());
  }
  clipLength_ = int32_t(reader_->Info().length);
  if (!reader_->HasVideo()) return Fail("AVI:could not retrieve video stream from %s!\n", Path());
  return 1;
}

int CAviCodec::ReadFrame(int32_t frame) {
  if (reader_ == nullptr && !OpenClip()) return 0;
  if (!reader_->HasVideo()) return Fail("AVI:could not retrieve video stream from %s!\n", Path());
  const uint8_t* packed = frame >= 0 ? reader_->GetFrame(uint32_t(frame)) : nullptr;
  if (packed == nullptr) return Fail("AVI:could not retrieve video frame %i!\n", frame);
  if (!TakeFrame(frame, packed, reader_->FrameBytes())) return 0;
  message_.clear();
  return 1;
}

// Copies a packed frame into the image as a normal picture: rows turned top-down, B, G,
// R turned R, G, B (also inside 16-bit 5:5:5 pixels), the row padding dropped, the
// colour table into the palette. The new pixels and palette belong to the codec.
int CAviCodec::TakeFrame(int32_t frame, const uint8_t* packed, size_t bytes) {
  const avi::InfoHeader h = avi::ReadInfoHeader(packed);
  const int32_t bpp = h.bitCount / 8;
  if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) {
    return Fail("AVI:can only handle 8 bit palettized, or 16, 24, or 32 bit RGB video!\n");
  }
  if (h.compression != avi::kCompressionNone) return Fail("AVI:can not handle compressed DIBs from codec!\n");
  const uint64_t colors = bpp == 1 ? h.colorsUsed : 0;
  const uint64_t stride = avi::RowStride(h.width, h.bitCount);
  const uint8_t* table = packed + avi::kInfoHeaderBytes;
  const uint8_t* bits = table + colors * avi::kColorEntryBytes;
  uint8_t* pixels = AllocatePixels(h.width, h.height, bpp);
  if (colors > avi::kMaxColors || pixels == nullptr ||
      avi::kInfoHeaderBytes + colors * avi::kColorEntryBytes + stride * uint64_t(h.height) > bytes) {
    HeapFree(pixels);
    return Fail("AVI:could not retrieve video frame %i!\n", frame);
  }
  for (int32_t y = 0; y < h.height; ++y) {
    const uint8_t* src = bits + stride * uint64_t(h.height - 1 - y);
    uint8_t* dst = pixels + uint64_t(y) * uint64_t(h.width) * bpp;
    for (int32_t x = 0; x < h.width; ++x, src += bpp, dst += bpp) {
      if (bpp == 2) {
        const uint16_t v = uint16_t(src[0] | src[1] << 8);
        const uint16_t rgb = uint16_t((v & 0x03E0) | (v & 0x1F) << 10 | (v >> 10 & 0x1F));
        dst[0] = uint8_t(rgb);
        dst[1] = uint8_t(rgb >> 8);
      } else {
        std::memcpy(dst, src, size_t(bpp));
        if (bpp >= 3) std::swap(dst[0], dst[2]);
      }
    }
  }
  if (bpp == 1) {
    if (image_->palette == nullptr || !(flags_ & kOwnsPalette)) {
      uint8_t* palette = static_cast<uint8_t*>(HeapAllocZeroed(CImageBuf::kPaletteBytes));
      if (palette == nullptr) {
        HeapFree(pixels);
        return Fail("AVI:could not retrieve video frame %i!\n", frame);
      }
      image_->palette = palette;
      flags_ |= kOwnsPalette;
    }
    std::memset(image_->palette, 0, CImageBuf::kPaletteBytes);
    for (uint64_t i = 0; i < colors; ++i) {
      image_->palette[3 * i + 0] = table[4 * i + 2];
      image_->palette[3 * i + 1] = table[4 * i + 1];
      image_->palette[3 * i + 2] = table[4 * i + 0];
    }
  } else {
    // A palette left from an 8-bit frame does not belong to a true-colour picture.
    if (flags_ & kOwnsPalette) HeapFree(image_->palette);
    image_->palette = nullptr;
  }
  if (flags_ & kOwnsPixels) HeapFree(image_->pixels);
  image_->pixels = pixels;
  flags_ |= kOwnsPixels;
  image_->width = h.width;
  image_->height = h.height;
  image_->bytesPerPixel = bpp;
  // The pixels hold one frame, so saving them writes one.
  image_->frames = 1;
  return 1;
}
