/*
 * Turns an image into a TIFF file whose front part (header, directory, tables) has a size fixed
 * before the first pixel is written. Plan checks the image and stores the strip layout, the flags
 * and that size in members, which Directory and WriteStrips then read, so it has to succeed first.
 * WriteStrips appends the strips behind the front part and fills in the offset and size tables.
 * Directory builds the front part from those tables and runs twice; both results have the same
 * length, so the second overwrites the first without touching a strip.
 */
#include "imaging/tiff/tiff_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/tiff/tiff_format.h"
#include "platform/le_bytes.h"

namespace {

// Must equal the number of unconditional Add calls in Directory: the sizes and offsets in Plan and
// Directory are computed from it.
constexpr uint32_t kEntriesWithoutPalette = 17;
constexpr uint32_t kMaxRationalPart = 2147483647;
// Room for a strip grown by LZW.
constexpr size_t kStripBufferBytes = 24576;
constexpr char kInvalidMark[] = "INVALID";

struct Rational {
  uint32_t numerator;
  uint32_t denominator;
};

// dpi as a fraction with as many digits as 32 bits hold; 1/1 when unknown. Resolutions
// below 1 dpi keep the whole denominator instead of dividing by zero.
Rational Resolution(float dpi) {
  // Written as a negated comparison so that NaN also ends here.
  if (!(dpi > 0.0f)) return {1, 1};
  // The cap keeps the conversion to uint32_t in range, even for infinity, and leaves the
  // denominator at 1 or more.
  const double value = std::min<double>(dpi, kMaxRationalPart);
  const uint32_t whole = std::max<uint32_t>(uint32_t(value), 1);
  // For 72 dpi this gives 2147483647 / 72 = 29826161, and the numerator becomes 29826161 x 72 =
  // 2147483592. The numerator stays below twice kMaxRationalPart, the worst case being a value
  // just under 2, so it fits 32 unsigned bits.
  const uint32_t denominator = kMaxRationalPart / whole;
  const uint32_t numerator = std::max<uint32_t>(uint32_t(double(denominator) * value), 1);
  return {numerator, denominator};
}

// Appends directory entries one after another to a buffer that already has its full size; nothing
// here grows it or checks its end. TIFF wants the entries in ascending tag order, so the order of
// the Add calls matters.
class DirectoryBuilder {
 public:
  explicit DirectoryBuilder(std::vector<uint8_t>& bytes) : bytes_(bytes), at_(tiff::kHeaderBytes + 2) {}
  void Add(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    uint8_t* p = bytes_.data() + at_;
    le::Put16(p, tag);
    le::Put16(p + 2, type);
    le::Put32(p + 4, count);
    // A SHORT value sits in the first two bytes of the value field.
    le::Put32(p + 8, value);
    at_ += tiff::kEntryBytes;
  }

 private:
  std::vector<uint8_t>& bytes_;
  size_t at_;
};

}  // namespace

bool TiffWriter::Plan(const CImageBuf& image) {
  const int32_t bpp = image.bytesPerPixel;
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return false;
  if (bpp != 1 && bpp != 3 && bpp != 4) return false;
  width_ = uint32_t(image.width);
  height_ = uint32_t(image.height);
  bytesPerPixel_ = uint32_t(bpp);
  // Multiplied in 64 bits, as a very wide image would wrap in 32. The limit below also guarantees
  // at least one row per strip, so the divisions that follow give no zero.
  const uint64_t rowBytes = uint64_t(width_) * bytesPerPixel_;
  if (rowBytes > tiff::kMaxStripBytes) return false;
  rowsPerStrip_ = tiff::kMaxStripBytes / uint32_t(rowBytes);
  strips_ = (height_ + rowsPerStrip_ - 1) / rowsPerStrip_;
  if (strips_ == 1) {
    // A small image is still cut into a few strips. Here width x height fits a strip.
    rowsPerStrip_ = std::max<uint32_t>((width_ * height_ + 1) / 2 / uint32_t(rowBytes), 1);
    // A 50 x 50 RGB image has 150 bytes a row: 2501 / 2 / 150 gives 8 rows per strip and so 7
    // strips. Only an image of a single row still ends up with one strip.
    strips_ = (height_ + rowsPerStrip_ - 1) / rowsPerStrip_;
  }
  lzw_ = image.quality < 100;
  palette_ = bpp == 1 && image.palette != nullptr;
  const uint32_t entries = kEntriesWithoutPalette + (palette_ ? 1 : 0);
  // Adds up the parts in the order Directory places them: header, entry count, entries, link to
  // the next directory, two 8-byte resolutions, two 4-byte tables per strip, and three 16-bit
  // colour channels. A change to either place needs the same change in the other.
  const uint64_t start = tiff::kHeaderBytes + 2 + uint64_t(tiff::kEntryBytes) * entries + 4 + 16 +
                         8 * uint64_t(strips_) + (palette_ ? 6 * tiff::kColorMapEntries : 0);
  // File positions in the directory are 32-bit.
  if (start > std::numeric_limits<uint32_t>::max()) return false;
  dataStart_ = uint32_t(start);
  return true;
}

std::vector<uint8_t> TiffWriter::Directory(const CImageBuf& image,
                                           const std::vector<uint32_t>& offsets,
                                           const std::vector<uint32_t>& byteCounts) const {
  using namespace tiff;
  std::vector<uint8_t> bytes(dataStart_, 0);
  const uint32_t entries = kEntriesWithoutPalette + (palette_ ? 1 : 0);
  // Position of the link to the next directory. Without a palette it is 8 + 2 + 12 x 17 = 214,
  // which puts the first resolution at 218.
  const uint32_t next = kHeaderBytes + 2 + kEntryBytes * entries;
  const uint32_t xResolutionAt = next + 4;
  const uint32_t yResolutionAt = next + 12;
  const uint32_t offsetsAt = next + 20;
  const uint32_t byteCountsAt = offsetsAt + 4 * strips_;
  const uint32_t colorMapAt = byteCountsAt + 4 * strips_;

  bytes[0] = 'I';
  bytes[1] = 'I';
  le::Put16(&bytes[2], kMagic);
  le::Put32(&bytes[4], kHeaderBytes);
  le::Put16(&bytes[kHeaderBytes], uint16_t(entries));

  const uint16_t photometric = bytesPerPixel_ >= 3 ? kPhotometricRgb
                               : palette_          ? kPhotometricPalette
                                                   : kPhotometricBlackIsZero;
  // A single strip's offset and byte count fit the entry itself, and TIFF readers then
  // take them from there instead of following an offset.
  const bool inlineStrip = strips_ == 1;
  DirectoryBuilder entry(bytes);
  entry.Add(kTagNewSubfileType, kTypeLong, 1, 0);
  entry.Add(kTagImageWidth, kTypeLong, 1, width_);
  entry.Add(kTagImageLength, kTypeLong, 1, height_);
  entry.Add(kTagBitsPerSample, kTypeShort, 1, 8);
  entry.Add(kTagCompression, kTypeShort, 1, lzw_ ? kCompressionLzw : kCompressionNone);
  entry.Add(kTagPhotometric, kTypeShort, 1, photometric);
  entry.Add(kTagFillOrder, kTypeShort, 1, 1);
  entry.Add(kTagStripOffsets, kTypeLong, strips_, inlineStrip ? offsets[0] : offsetsAt);
  entry.Add(kTagOrientation, kTypeShort, 1, 1);
  entry.Add(kTagSamplesPerPixel, kTypeShort, 1, bytesPerPixel_);
  entry.Add(kTagRowsPerStrip, kTypeShort, 1, rowsPerStrip_);
  entry.Add(kTagStripByteCounts, kTypeLong, strips_, inlineStrip ? byteCounts[0] : byteCountsAt);
  entry.Add(kTagXResolution, kTypeRational, 1, xResolutionAt);
  entry.Add(kTagYResolution, kTypeRational, 1, yResolutionAt);
  entry.Add(kTagPlanarConfiguration, kTypeShort, 1, 1);
  entry.Add(kTagResolutionUnit, kTypeShort, 1, 1);
  entry.Add(kTagPredictor, kTypeShort, 1, 1);
  if (palette_) entry.Add(kTagColorMap, kTypeShort, 3 * kColorMapEntries, colorMapAt);

  // Zero ends the chain of directories: the file holds one image.
  le::Put32(&bytes[next], 0);
  const Rational resolution = Resolution(image.dpi);
  for (uint32_t at : {xResolutionAt, yResolutionAt}) {
    le::Put32(&bytes[at], resolution.numerator);
    le::Put32(&bytes[at + 4], resolution.denominator);
  }
  // The tables are filled for a single strip too, so the layout stays the one that Plan counted.
  for (uint32_t i = 0; i < strips_; ++i) {
    le::Put32(&bytes[offsetsAt + 4 * i], offsets[i]);
    le::Put32(&bytes[byteCountsAt + 4 * i], byteCounts[i]);
  }
  if (palette_) {
    for (uint32_t channel = 0; channel < 3; ++channel) {
      for (uint32_t i = 0; i < kColorMapEntries; ++i) {
        const uint32_t at = colorMapAt + 2 * (channel * kColorMapEntries + i);
        // The image palette holds its colours as triples, while TIFF wants all reds, then all
        // greens, then all blues. Multiplying by 257 stretches 8 bits to the full 16-bit range:
        // 255 becomes 65535.
        le::Put16(&bytes[at], uint16_t(image.palette[3 * i + channel] * 257));
      }
    }
  }
  return bytes;
}

bool TiffWriter::WriteStrips(const CImageBuf& image, CDataFile* file,
                             std::vector<uint32_t>& offsets, std::vector<uint32_t>& byteCounts) {
  const size_t rowBytes = size_t(width_) * bytesPerPixel_;
  // The file must stand right behind the directory here, as it does after the first write in
  // Write. The position is counted along instead of being asked from the file.
  uint64_t position = dataStart_;
  for (uint32_t s = 0; s < strips_; ++s) {
    const uint32_t firstRow = s * rowsPerStrip_;
    // The last strip takes the rows that are left, which may be fewer.
    const uint32_t rows = std::min(rowsPerStrip_, height_ - firstRow);
    const uint8_t* data = image.pixels + size_t(firstRow) * rowBytes;
    size_t count = size_t(rows) * rowBytes;
    if (lzw_) {
      // Clearing keeps the buffer's capacity, so later strips can reuse it.
      strip_.clear();
      encoder_.EncodeStrip(data, count, strip_);
      data = strip_.data();
      count = strip_.size();
    }
    // Tested before the write, so that neither the stored offset nor the end of the strip passes
    // 32 bits.
    if (position + count > std::numeric_limits<uint32_t>::max()) return false;
    if (file->Write(data, uint32_t(count)) != count) return false;
    offsets[s] = uint32_t(position);
    byteCounts[s] = uint32_t(count);
    position += count;
  }
  return true;
}

int TiffWriter::Write(const CImageBuf& image, CDataFile* file) {
  // A refused image leaves the file untouched, without the invalid mark.
  if (file == nullptr || !Plan(image)) return 0;
  strip_.reserve(kStripBufferBytes);
  std::vector<uint32_t> offsets(strips_, 0);
  std::vector<uint32_t> byteCounts(strips_, 0);
  // The directory goes first with empty strip tables and is written again once the
  // strips' places and sizes are known.
  std::vector<uint8_t> directory = Directory(image, offsets, byteCounts);
  bool written = file->Write(directory.data(), uint32_t(directory.size())) == directory.size() &&
                 WriteStrips(image, file, offsets, byteCounts);
  if (written) {
    directory = Directory(image, offsets, byteCounts);
    written = file->Seek(0, 0) == 0 &&
              file->Write(directory.data(), uint32_t(directory.size())) == directory.size();
  }
  if (!written) {
    // The mark replaces the byte order letters at the start, so a file with missing strips or an
    // empty strip table is not taken for a TIFF. Its terminating zero is left out.
    file->Seek(0, 0);
    file->Write(kInvalidMark, sizeof kInvalidMark - 1);
    return 0;
  }
  return 1;
}
