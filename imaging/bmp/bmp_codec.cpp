/*
 * Converts between uncompressed BMP files and images with top-down rows, holding either one-byte
 * indices with an R, G, B palette or R, G, B triples. ReadHeader and Load share the header parsing
 * and size checks. Load then tests the extent of the rows against the file size, fills new buffers
 * and hands them to the image once every row is read. Save goes the other way, writing headers,
 * colour table and rows in file order without seeking.
 */
#include "imaging/bmp/bmp_codec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/bmp/bmp_format.h"
#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "platform/heap.h"

namespace {

using namespace bmpfmt;

// Reads the file header and the first 40 bytes of the info header; false when the data
// is short or the signature is not "BM".
bool ReadHeaders(CDataFile* file, FileHeader& fileHeader, InfoHeader& info) {
  uint8_t fileBytes[kFileHeaderSize];
  uint8_t infoBytes[kInfoHeaderSize];
  if (file == nullptr || file->Seek(0, 0) != 0 ||
      file->Read(fileBytes, kFileHeaderSize) != kFileHeaderSize ||
      file->Read(infoBytes, kInfoHeaderSize) != kInfoHeaderSize) {
    return false;
  }
  ParseFileHeader(fileBytes, fileHeader);
  ParseInfoHeader(infoBytes, info);
  return std::memcmp(fileHeader.signature, kSignature, 2) == 0;
}

// Width and the absolute height, refusing a non-positive width or height and the one
// negative height that has no positive counterpart.
bool ImageSize(const InfoHeader& info, int32_t& width, int32_t& height) {
  if (info.width <= 0 || info.height == 0 || info.height == std::numeric_limits<int32_t>::min()) {
    return false;
  }
  width = info.width;
  height = info.height < 0 ? -info.height : info.height;
  return true;
}

// Unpacks one stored row: `out` takes `width` bytes for 4 and 8 bits, three times that otherwise.
// Other bit counts would land in the default case, so the caller must refuse them first. At 4 bits
// the byte 0x3A gives index 3, then 10; an odd width leaves the last low nibble unread.
void ExpandRow(const uint8_t* in, uint8_t* out, int32_t width, uint32_t bitCount) {
  switch (bitCount) {
    case 4:
      for (int32_t x = 0; x < width; ++x) {
        out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);  // high nibble first
      }
      break;
    case 8:
      std::memcpy(out, in, size_t(width));
      break;
    default: {  // 24 or 32 bits: B, G, R[, X] to R, G, B
      const uint32_t step = bitCount / 8;
      for (int32_t x = 0; x < width; ++x, in += step, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
  }
}

}  // namespace

// Reads no pixels. The image's fields are set once nothing can fail any more, so a refused file
// leaves them as they were.
int CBmpCodec::ReadHeader() {
  FileHeader fileHeader;
  InfoHeader info;
  int32_t width = 0, height = 0;
  if (!ReadHeaders(file_, fileHeader, info) || info.compression != kCompressionNone ||
      !ImageSize(info, width, height)) {
    return 0;
  }
  if (info.bitCount == 4 || info.bitCount == 8) {
    image_->bytesPerPixel = 1;
  } else if (info.bitCount == 24) {
    image_->bytesPerPixel = 3;
  } else {
    return 0;
  }
  image_->width = width;
  image_->height = height;
  return 1;
}

int CBmpCodec::Load() {
  // Set before any check, so a failed load leaves 3 here; a successful one sets the real value at
  // the end.
  image_->bytesPerPixel = 3;
  FileHeader fileHeader;
  InfoHeader info;
  int32_t width = 0, height = 0;
  if (!ReadHeaders(file_, fileHeader, info) || info.compression != kCompressionNone ||
      !ImageSize(info, width, height)) {
    return 0;
  }
  const uint32_t bits = info.bitCount;
  if (bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  // Later header versions are longer: the colour table follows the whole header.
  if (info.size < kInfoHeaderSize || info.size > kLargestInfoHeaderSize) return 0;
  const uint32_t tableStart = kFileHeaderSize + info.size;

  const bool indexed = bits <= 8;
  uint32_t colors = 0;
  if (indexed) {
    // A count of 0 means the full table, 16 entries at 4 bits. The cap below bounds both the
    // table's size and the palette writes.
    colors = info.colorsUsed != 0 ? info.colorsUsed : (1u << bits);
    if (colors > kMaxColors) return 0;
  }
  // With a 40-byte info header and 16 colours this is 14 + 40 + 64 = 118.
  const uint32_t tableEnd = tableStart + colors * kColorEntrySize;
  // The rows start at the header's data offset; writers that leave it 0 put them right
  // after the colour table. An offset inside the headers is a broken file.
  const uint32_t dataStart = fileHeader.dataOffset != 0 ? fileHeader.dataOffset : tableEnd;
  if (dataStart < tableStart) return 0;

  // Held in 64 bits so that the size test below cannot wrap; its 32-bit limit on a row matches the
  // count passed to Read.
  const uint64_t stride = RowStride(uint64_t(width), bits);
  const int32_t bytesPerPixel = indexed ? 1 : 3;
  // The file must hold every row before anything of the image's size is allocated.
  if (stride > std::numeric_limits<uint32_t>::max() ||
      uint64_t(dataStart) + stride * uint64_t(height) > file_->GetSize()) {
    return 0;
  }
  uint8_t* pixels = AllocatePixels(width, height, bytesPerPixel);
  uint8_t* palette = indexed ? static_cast<uint8_t*>(HeapAllocZeroed(CImageBuf::kPaletteBytes)) : nullptr;
  // From here on a failure just clears `ok`, which skips the remaining steps and leads to the one
  // exit that frees both buffers.
  bool ok = pixels != nullptr && (!indexed || palette != nullptr);

  if (ok && indexed) {
    std::vector<uint8_t> table(size_t(colors) * kColorEntrySize);
    ok = file_->Seek(int32_t(tableStart), 0) == int32_t(tableStart) &&
         file_->Read(table.data(), uint32_t(table.size())) == table.size();
    // Table entries are B, G, R and an unused byte. Palette entries past `colors` keep their
    // zeros, which is black.
    for (uint32_t i = 0; ok && i < colors; ++i) {
      palette[3 * i] = table[4 * i + 2];
      palette[3 * i + 1] = table[4 * i + 1];
      palette[3 * i + 2] = table[4 * i];
    }
  }
  if (ok) ok = file_->Seek(int32_t(dataStart), 0) == int32_t(dataStart);
  std::vector<uint8_t> row(ok ? size_t(stride) : 0);
  const bool topDown = info.height < 0;
  const size_t imageStride = size_t(width) * bytesPerPixel;
  for (int32_t k = 0; ok && k < height; ++k) {
    ok = file_->Read(row.data(), uint32_t(stride)) == stride;
    // Bottom-up files store the last row first: at height 3, file row 0 goes to image row 2.
    const int32_t y = topDown ? k : height - 1 - k;
    if (ok) ExpandRow(row.data(), pixels + size_t(y) * imageStride, width, bits);
  }
  if (!ok) {
    HeapFree(pixels);
    HeapFree(palette);
    return 0;
  }
  image_->bytesPerPixel = bytesPerPixel;
  image_->width = width;
  image_->height = height;
  image_->dpi = float(info.xPelsPerMeter * kMetresPerInch);
  image_->pixels = pixels;
  image_->palette = palette;
  return 1;
}

int CBmpCodec::Save() {
  const CImageBuf& img = *image_;
  const bool indexed = img.bytesPerPixel == 1 && img.palette != nullptr;
  const bool rgb = img.bytesPerPixel == 3 && img.palette == nullptr;
  if (img.pixels == nullptr || img.width <= 0 || img.height <= 0 || !(indexed || rgb)) return 0;
  const uint32_t bits = indexed ? 8 : 24;
  const uint64_t stride = RowStride(uint64_t(img.width), bits);
  // Indexed files carry the full table however few colours are used, so their rows start at 54 +
  // 256 * 4 = 1078, and those of 24-bit files at 54.
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + (indexed ? kMaxColors * kColorEntrySize : 0);
  const uint64_t fileSize = offset + stride * uint64_t(img.height);
  // The header keeps the size in 32 bits; this limit also makes the narrower casts of the row and
  // image sizes below lossless.
  if (fileSize > std::numeric_limits<uint32_t>::max()) return 0;

  const FileHeader fileHeader{{'B', 'M'}, uint32_t(fileSize), 0, 0, offset};
  // Truncated to the field's integer; a resolution beyond its range (or not a number)
  // is brought into it first, as converting it would be undefined.
  const double pels = img.dpi > 0.0f ? img.dpi * kInchesPerMetre : 0.0;
  // At 72 dpi the product is about 2834.6 and 2834 is stored, which Load turns back into roughly
  // 71.98.
  const int32_t pelsPerMeter = int32_t(std::min<double>(pels, std::numeric_limits<int32_t>::max()));
  const InfoHeader info{kInfoHeaderSize, img.width, img.height, 1, uint16_t(bits), kCompressionNone,
                        uint32_t(stride * uint64_t(img.height)), pelsPerMeter, pelsPerMeter,
                        indexed ? kMaxColors : 0, 0};
  uint8_t fileBytes[kFileHeaderSize];
  uint8_t infoBytes[kInfoHeaderSize];
  SerializeFileHeader(fileHeader, fileBytes);
  SerializeInfoHeader(info, infoBytes);
  bool ok = file_->Write(fileBytes, kFileHeaderSize) == kFileHeaderSize &&
            file_->Write(infoBytes, kInfoHeaderSize) == kInfoHeaderSize;
  if (ok && indexed) {
    uint8_t table[kMaxColors * kColorEntrySize] = {};
    for (uint32_t i = 0; i < kMaxColors; ++i) {
      table[4 * i] = img.palette[3 * i + 2];
      table[4 * i + 1] = img.palette[3 * i + 1];
      table[4 * i + 2] = img.palette[3 * i];
    }
    ok = file_->Write(table, sizeof table) == sizeof table;
  }
  // The loop overwrites pixel bytes only, so the padding stays zero in every row: 5 pixels at 24
  // bits fill 15 of 16 bytes.
  std::vector<uint8_t> row(size_t(stride), 0);
  const size_t imageStride = size_t(img.width) * img.bytesPerPixel;
  // Last row first, to agree with the positive height in the header.
  for (int32_t y = img.height - 1; ok && y >= 0; --y) {
    const uint8_t* in = img.pixels + size_t(y) * imageStride;
    if (indexed) {
      std::memcpy(row.data(), in, imageStride);
    } else {
      for (int32_t x = 0; x < img.width; ++x) {
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
      }
    }
    ok = file_->Write(row.data(), uint32_t(stride)) == stride;
  }
  return ok ? 1 : 0;
}
