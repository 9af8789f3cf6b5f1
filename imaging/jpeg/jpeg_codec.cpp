#include "imaging/jpeg/jpeg_codec.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

#include "imaging/image/image_buf.h"
#include "imaging/image/picture_rows.h"
#include "imaging/jpeg/jpeg_data_file_io.h"
#include "imaging/jpeg/jpeg_writer.h"
#include "platform/heap.h"

// libjpeg's longjmp error exit must not skip C++ destructors: every function that runs
// while a jump can happen (the codec operations after their setjmp and the callbacks
// called by libjpeg) holds only trivially destructible locals.

namespace {

constexpr char kNoMemoryText[] = "The file could not be saved because of insufficient memory.";
constexpr int32_t kJfifDotsPerCm = 2;
// The denominator of the library's decoding scales: n/8 for n from 1 to 8.
constexpr int kDctEighths = 8;

// The next byte of the compressed stream, refilling the source as needed.
unsigned NextByte(j_decompress_ptr info) {
  jpeg_source_mgr* src = info->src;
  if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(info);
  --src->bytes_in_buffer;
  return *src->next_input_byte++;
}

// Whether a captured APP1 segment holds EXIF data: its data starts "Exif\0\0".
bool IsExifSegment(const uint8_t* segment) {
  return segment != nullptr && HeapBlockSize(segment) >= 8 && std::memcmp(segment + 2, "Exif\0\0", 6) == 0;
}

// The whole-picture coefficient buffers the library allocates when the file's scans
// cannot be decoded one at a time (progressive files, or components in separate scans):
// one 64-coefficient block of 2 bytes each per 8 x 8 samples of every component.
uint64_t CoefficientBytes(j_decompress_ptr info) {
  if (!jpeg_has_multiple_scans(info) && !info->buffered_image) return 0;
  uint64_t bytes = 0;
  for (int c = 0; c < info->num_components; ++c) {
    const jpeg_component_info& comp = info->comp_info[c];
    const uint64_t across = (uint64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor;
    const uint64_t down = (uint64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor;
    bytes += across * comp.h_samp_factor * down * comp.v_samp_factor * sizeof(JBLOCK);
  }
  return bytes;
}

}  // namespace

CJpegCodec::CJpegCodec(CImageBuf* image) : CImgCodec(image) {}

CJpegCodec::~CJpegCodec() {
  if (state_ == kHeaderRead) jpeg_destroy_decompress(&decompress_);
  HeapFree(exif_);
  HeapFree(segment_);
  ReleaseRgbRows();
}

void CJpegCodec::SetupErrorManager(j_common_ptr info) {
  UseJpegErrorJump(info, error_);
  error_.message = message_;
  info->client_data = this;
}

boolean CJpegCodec::ReadExifMarker(j_decompress_ptr info) {
  auto* codec = static_cast<CJpegCodec*>(info->client_data);
  const unsigned high = NextByte(info);
  const unsigned low = NextByte(info);
  const unsigned length = (high << 8) | low;
  // The length counts its own two bytes: a smaller value is corrupt and holds no data.
  if (length < 2) return TRUE;
  // Held by the codec while it is read, so an error jump leaves nothing behind.
  HeapFree(codec->segment_);
  codec->segment_ = static_cast<uint8_t*>(HeapAllocZeroed(length));
  uint8_t* segment = codec->segment_;
  if (segment == nullptr) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  segment[0] = uint8_t(high);
  segment[1] = uint8_t(low);
  jpeg_source_mgr* src = info->src;
  for (unsigned done = 2; done < length;) {
    if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(info);
    const size_t count = std::min<size_t>(src->bytes_in_buffer, length - done);
    std::memcpy(segment + done, src->next_input_byte, count);
    src->next_input_byte += count;
    src->bytes_in_buffer -= count;
    done += unsigned(count);
  }
  // A later APP1 of another kind (XMP) must not replace the camera data.
  codec->segment_ = nullptr;
  if (IsExifSegment(codec->exif_) && !IsExifSegment(segment)) {
    HeapFree(segment);
    return TRUE;
  }
  HeapFree(codec->exif_);
  codec->exif_ = segment;
  return TRUE;
}

void CJpegCodec::EmptyImage() {
  ReleaseBuffers();
  image_->bytesPerPixel = 3;
  image_->width = 0;
  image_->height = 0;
}

int CJpegCodec::ReadHeader() {
  if (state_ == kHeaderRead) jpeg_destroy_decompress(&decompress_);
  state_ = kHeaderRead;
  message_[0] = '\0';
  EmptyImage();
  if (setjmp(error_.jump)) {
    jpeg_destroy_decompress(&decompress_);
    HeapFree(exif_);
    exif_ = nullptr;
    state_ = kIdle;
    return 0;
  }
  SetupErrorManager(reinterpret_cast<j_common_ptr>(&decompress_));
  jpeg_create_decompress(&decompress_);
  UseDataFileSource(&decompress_, image_->file);
  jpeg_set_marker_processor(&decompress_, JPEG_APP0 + 1, ReadExifMarker);
  jpeg_read_header(&decompress_, TRUE);

  image_->width = int32_t(decompress_.image_width);
  image_->height = int32_t(decompress_.image_height);
  switch (decompress_.density_unit) {
    case kJfifDotsPerInch: image_->dpi = float(decompress_.X_density); break;
    case kJfifDotsPerCm: image_->dpi = float(decompress_.X_density * 2.54); break;
    default: image_->dpi = 0.0f; break;
  }
  image_->exif = exif_;
  exif_ = nullptr;
  return message_[0] == '\0' ? 1 : 0;
}

template <typename Rows>
void CJpegCodec::ReadRows(Rows& rows) {
  const JDIMENSION width = decompress_.output_width;
  switch (decompress_.out_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB: {
      while (decompress_.output_scanline < decompress_.output_height) {
        const int32_t y = int32_t(decompress_.output_scanline);
        JSAMPROW row = rows.Row(y);
        jpeg_read_scanlines(&decompress_, &row, 1);
        rows.RowDone(y);
      }
      break;
    }
    case JCS_CMYK: {
      JSAMPARRAY cmyk = (*decompress_.mem->alloc_sarray)(
          reinterpret_cast<j_common_ptr>(&decompress_), JPOOL_IMAGE, width * 4, 1);
      while (decompress_.output_scanline < decompress_.output_height) {
        const int32_t y = int32_t(decompress_.output_scanline);
        uint8_t* rgb = rows.Row(y);
        jpeg_read_scanlines(&decompress_, cmyk, 1);
        const uint8_t* p = cmyk[0];
        for (JDIMENSION x = 0; x < width; ++x, p += 4, rgb += 3) {
          const int k = 255 - p[3];
          rgb[0] = uint8_t(std::max(p[0] - k, 0));
          rgb[1] = uint8_t(std::max(p[1] - k, 0));
          rgb[2] = uint8_t(std::max(p[2] - k, 0));
        }
        rows.RowDone(y);
      }
      break;
    }
    default:
      break;  // no other output space is read; finishing then reports the missing rows
  }
}

bool CJpegCodec::PrepareDecoding() {
  // The header has fixed the output colour space. The pixels are allocated and the
  // library's memory is checked before the decompression starts: a progressive file
  // makes the library allocate buffers for the whole picture there, so a picture beyond
  // the limits must be refused first.
  if (decompress_.out_color_space == JCS_GRAYSCALE) {
    image_->palette = static_cast<uint8_t*>(HeapAllocZeroed(CImageBuf::kPaletteBytes));
    if (image_->palette == nullptr) ERREXIT1(&decompress_, JERR_OUT_OF_MEMORY, 0);
    for (int i = 0; i < 256; ++i) std::memset(image_->palette + 3 * i, i, 3);
    image_->bytesPerPixel = 1;
  }
  decompress_.mem->max_memory_to_use = kWorkingMemory;
  if (CoefficientBytes(&decompress_) > uint64_t(kWorkingMemory)) {
    std::strcpy(message_, kNoMemoryText);
    jpeg_destroy_decompress(&decompress_);
    return false;
  }
  return true;
}

int CJpegCodec::Load() {
  if (state_ != kHeaderRead && !ReadHeader()) return 0;
  state_ = kLoaded;
  if (setjmp(error_.jump)) {
    jpeg_destroy_decompress(&decompress_);
    return 0;
  }
  if (!PrepareDecoding()) return 0;
  if (!rows_.Begin(image_->width, image_->height, image_->bytesPerPixel, image_->palette != nullptr)) {
    std::strcpy(message_, kNoMemoryText);
    jpeg_destroy_decompress(&decompress_);
    return 0;
  }
  jpeg_start_decompress(&decompress_);
  ReadRows(rows_);
  jpeg_finish_decompress(&decompress_);
  jpeg_destroy_decompress(&decompress_);
  image_->pixels = rows_.Finish();
  image_->width = rows_.Width();
  image_->height = rows_.Height();
  return message_[0] == '\0' ? 1 : 0;
}

namespace {

// Hands each decoded row to a receiver from one row buffer of the library's pool.
struct StreamedRows {
  CPictureRows* receiver;
  uint8_t* buffer;
  uint8_t* Row(int32_t) { return buffer; }
  void RowDone(int32_t y) { receiver->Take(y, buffer); }
};

}  // namespace

void CJpegCodec::ScaleForReceiver(CPictureRows& rows) {
  int32_t leastWidth = image_->width, leastHeight = image_->height;
  rows.LeastSize(image_->width, image_->height, &leastWidth, &leastHeight);
  // The library scales by n/8 in its inverse DCT: the smallest n that still gives the
  // receiver what it needs (8 decodes at full size).
  for (int eighths = 1; eighths <= kDctEighths; ++eighths) {
    decompress_.scale_num = unsigned(eighths);
    decompress_.scale_denom = unsigned(kDctEighths);
    jpeg_calc_output_dimensions(&decompress_);
    if (int64_t(decompress_.output_width) >= leastWidth && int64_t(decompress_.output_height) >= leastHeight) return;
  }
}

int CJpegCodec::LoadRows(CPictureRows& rows) {
  if (state_ != kHeaderRead && !ReadHeader()) return 0;
  state_ = kLoaded;
  if (setjmp(error_.jump)) {
    jpeg_destroy_decompress(&decompress_);
    return 0;
  }
  if (!PrepareDecoding()) return 0;
  if (!PixelsFit(image_->width, image_->height, image_->bytesPerPixel)) {
    jpeg_destroy_decompress(&decompress_);
    return 0;
  }
  ScaleForReceiver(rows);
  if (!rows.Begin(int32_t(decompress_.output_width), int32_t(decompress_.output_height), image_->bytesPerPixel,
                  image_->palette != nullptr)) {
    jpeg_destroy_decompress(&decompress_);
    return 0;
  }
  jpeg_start_decompress(&decompress_);
  StreamedRows streamed{&rows, (*decompress_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompress_),
                                                                JPOOL_IMAGE, decompress_.output_width *
                                                                JDIMENSION(image_->bytesPerPixel), 1)[0]};
  ReadRows(streamed);
  jpeg_finish_decompress(&decompress_);
  jpeg_destroy_decompress(&decompress_);
  return message_[0] == '\0' ? 1 : 0;
}

bool CJpegCodec::PrepareRgbRows() {
  if (image_->bytesPerPixel == 3) {
    rgb_ = image_->pixels;
    rgbIsCopy_ = false;
    return true;
  }
  CImageBuf rgb;
  rgb.width = image_->width;
  rgb.height = image_->height;
  rgb.bytesPerPixel = 3;
  if (!CImageBuf::ConvertFrom(&rgb, image_, 0)) return false;
  rgb_ = rgb.pixels;
  rgbIsCopy_ = true;
  rgb.pixels = nullptr;
  return true;
}

void CJpegCodec::ReleaseRgbRows() {
  if (rgbIsCopy_) HeapFree(rgb_);
  rgb_ = nullptr;
  rgbIsCopy_ = false;
}

int CJpegCodec::Save() {
  state_ = kSaving;
  message_[0] = '\0';
  if (image_->pixels == nullptr || image_->width <= 0 || image_->height <= 0) return 0;
  // A strip of frames must keep whole frames; anything taller than the format allows is
  // refused rather than squeezed.
  const int32_t frames = image_->frames;
  const int32_t limit = frames > 0 ? frames * (kMaxJpegSide / frames) : kMaxJpegSide;
  if (image_->width > limit || image_->height > limit) {
    std::snprintf(message_, sizeof message_, "Maximum supported image dimension is %d pixels",
                  int(limit));
    return 0;
  }
  if (!PrepareRgbRows()) {
    std::strcpy(message_, kNoMemoryText);
    return 0;
  }
  if (setjmp(error_.jump)) {
    jpeg_destroy_compress(&compress_);
    ReleaseRgbRows();
    return 0;
  }
  SetupErrorManager(reinterpret_cast<j_common_ptr>(&compress_));
  jpeg_create_compress(&compress_);
  UseDataFileDestination(&compress_, image_->file);
  JpegPicture picture;
  picture.width = image_->width;
  picture.height = image_->height;
  picture.quality = image_->quality;
  picture.optimizeCoding = true;
  picture.dpi = image_->dpi;
  picture.pixels = rgb_;
  CompressJpeg(&compress_, picture);
  jpeg_destroy_compress(&compress_);
  ReleaseRgbRows();
  return 1;
}
