#include "imaging/tiff/tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/data_file.h"
#include "imaging/image/img_codec.h"
#include "platform/heap.h"

namespace {

// Samples of 16 bits are brought to 8 by their high byte.
constexpr uint16_t kWideSampleBits = 16;
// Colour map entries are 16-bit; a byte is entry x 255 / 65535 (the factor rounded up so
// that 65535 still gives 255).
constexpr double kColorMapToByte = 0.0038910506;

CDataFile* FileOf(thandle_t handle) { return static_cast<CDataFile*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  const uint32_t count = uint32_t(std::min<tmsize_t>(size, std::numeric_limits<int32_t>::max()));
  return tmsize_t(FileOf(handle)->Read(buffer, count));
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }  // opened for reading only

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  // Offsets relative to the position or the end arrive as signed values in toff_t.
  const int64_t signedOffset = static_cast<int64_t>(offset);
  if (signedOffset < std::numeric_limits<int32_t>::min() ||
      signedOffset > std::numeric_limits<int32_t>::max())
    return static_cast<toff_t>(-1);
  const int32_t origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2;
  const int32_t at = FileOf(handle)->Seek(int32_t(signedOffset), origin);
  return at < 0 ? static_cast<toff_t>(-1) : toff_t(at);
}

int CloseProc(thandle_t) { return 0; }  // the data file belongs to the codec

toff_t SizeProc(thandle_t handle) { return FileOf(handle)->GetSize(); }

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages are not shown.
int DiscardMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool IsReadableCompression(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_THUNDERSCAN:
    case COMPRESSION_NEXT:
      return true;
    default:
      return false;  // the CCITT fax compressions among others
  }
}

// Sample `index` of a row packed with `bits` bits per sample, most significant first.
// Rows carry one spare byte at the end, so samples crossing a byte boundary read safely.
inline uint32_t SampleAt(const uint8_t* row, uint32_t index, uint32_t bits) {
  if (bits == 8) return row[index];
  if (bits == kWideSampleBits) {
    uint16_t wide;
    std::memcpy(&wide, row + 2 * size_t(index), 2);  // libtiff delivers host order
    return wide >> 8;
  }
  const size_t bit = size_t(index) * bits;
  const uint32_t window = (uint32_t(row[bit >> 3]) << 8) | row[(bit >> 3) + 1];
  return (window >> (16 - bits - (bit & 7))) & ((1u << bits) - 1);
}

}  // namespace

TiffReader::TiffReader(CDataFile* file) : file_(file) {}

bool TiffReader::Open() {
  if (file_ == nullptr) return false;
  file_->Seek(0, 0);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, DiscardMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DiscardMessage, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(MaxImageBytes()));
  // "m": no memory mapping; every byte comes through the data file.
  tiff_.reset(TIFFClientOpenExt(file_->GetPath(), "rm", file_, ReadProc, WriteProc, SeekProc,
                                CloseProc, SizeProc, MapProc, UnmapProc, options));
  TIFFOpenOptionsFree(options);
  if (!tiff_) return false;

  TIFF* tif = tiff_.get();
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  if (!IsReadableCompression(compression)) return false;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &layout_.width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &layout_.height) ||
      !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &layout_.photometric))
    return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &layout_.bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout_.samplesPerPixel);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &layout_.planar);
  float dpi = 0.0f;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &dpi)) layout_.dpi = dpi;
  layout_.bytesPerPixel = LoadedBytesPerPixel();
  return true;
}

// Grey: 1, 2, 4, 6, 8 or 16 bits (the first sample of each pixel); RGB: 8 or 16 bits with
// at least three samples (a fourth is kept as alpha); palette: 1, 2, 4 or 8 bits, one
// sample, so that every index lies inside the 256-entry palette.
int32_t TiffReader::LoadedBytesPerPixel() const {
  const uint16_t bits = layout_.bitsPerSample;
  const uint16_t samples = layout_.samplesPerPixel;
  if (layout_.width == 0 || layout_.height == 0 || samples == 0) return 0;
  switch (layout_.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      return bits == 1 || bits == 2 || bits == 4 || bits == 6 || bits == 8 ||
                     bits == kWideSampleBits
                 ? 1
                 : 0;
    case PHOTOMETRIC_RGB:
      if ((bits != 8 && bits != kWideSampleBits) || samples < 3) return 0;
      return samples >= 4 ? 4 : 3;
    case PHOTOMETRIC_PALETTE:
      return samples == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8) ? 1 : 0;
    default:
      return 0;
  }
}

bool TiffReader::ReadColorMap(uint8_t* palette) {
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
  if (!TIFFGetField(tiff_.get(), TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
  const uint32_t entries = 1u << layout_.bitsPerSample;  // at most 256, checked above
  for (uint32_t i = 0; i < entries; ++i) {
    palette[3 * i] = uint8_t(red[i] * kColorMapToByte);
    palette[3 * i + 1] = uint8_t(green[i] * kColorMapToByte);
    palette[3 * i + 2] = uint8_t(blue[i] * kColorMapToByte);
  }
  return true;
}

// Converts one row: sample `first` of every `stride` samples of `scan` becomes a byte
// written every `outStep` bytes of `out`.
void TiffReader::ConvertRow(const uint8_t* scan, uint32_t stride, uint32_t first, uint8_t* out,
                            uint32_t outStep) const {
  const uint32_t bits = layout_.bitsPerSample;
  const bool grey = layout_.photometric <= PHOTOMETRIC_MINISBLACK;
  const bool invert = layout_.photometric == PHOTOMETRIC_MINISWHITE;
  const uint32_t top = bits < 8 ? (1u << bits) - 1 : 255;
  for (uint32_t x = 0; x < layout_.width; ++x, out += outStep) {
    uint32_t v = SampleAt(scan, x * stride + first, bits);
    if (grey) {
      if (bits < 8) v = v * 255 / top;
      if (invert) v = 255 - v;
    }
    *out = uint8_t(v);
  }
}

bool TiffReader::ReadContiguous(uint8_t* pixels) {
  const uint32_t bpp = uint32_t(layout_.bytesPerPixel);
  const uint32_t samples = layout_.samplesPerPixel;
  const size_t outRow = size_t(layout_.width) * bpp;
  const bool direct = layout_.bitsPerSample == 8 && samples == bpp &&
                      layout_.photometric != PHOTOMETRIC_MINISWHITE;
  for (uint32_t y = 0; y < layout_.height; ++y) {
    if (TIFFReadScanline(tiff_.get(), scanline_.data(), y, 0) < 0) return false;
    uint8_t* out = pixels + size_t(y) * outRow;
    if (direct) {
      std::memcpy(out, scanline_.data(), outRow);
      continue;
    }
    for (uint32_t c = 0; c < bpp; ++c) ConvertRow(scanline_.data(), samples, c, out + c, bpp);
  }
  return true;
}

// Separate planes are read plane by plane, so that compressed strips decode once.
bool TiffReader::ReadPlanes(uint8_t* pixels) {
  const uint32_t bpp = uint32_t(layout_.bytesPerPixel);
  const size_t outRow = size_t(layout_.width) * bpp;
  for (uint32_t c = 0; c < bpp; ++c) {
    for (uint32_t y = 0; y < layout_.height; ++y) {
      if (TIFFReadScanline(tiff_.get(), scanline_.data(), y, uint16_t(c)) < 0) return false;
      ConvertRow(scanline_.data(), 1, 0, pixels + size_t(y) * outRow + c, bpp);
    }
  }
  return true;
}

bool TiffReader::ReadPixels(uint8_t* pixels, uint8_t* palette) {
  if (layout_.bytesPerPixel == 0) return false;
  if (layout_.photometric == PHOTOMETRIC_PALETTE && !ReadColorMap(palette)) return false;
  const tmsize_t scanBytes = TIFFScanlineSize(tiff_.get());
  if (scanBytes <= 0) return false;
  const bool planes = layout_.planar == PLANARCONFIG_SEPARATE && layout_.samplesPerPixel > 1;
  // A row must hold every sample the conversion reads.
  const uint64_t samplesPerRow = uint64_t(layout_.width) * (planes ? 1 : layout_.samplesPerPixel);
  if (uint64_t(scanBytes) * 8 < samplesPerRow * layout_.bitsPerSample) return false;
  scanline_.clear();
  if (!TryResize(scanline_, size_t(scanBytes) + 1)) return false;
  return planes ? ReadPlanes(pixels) : ReadContiguous(pixels);
}
