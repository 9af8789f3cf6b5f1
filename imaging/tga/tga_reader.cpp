// Reading TGA files: the footer's attributes type, the header, the colour map and the
// pixel rows, plain or run-length encoded.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/tga/tga_codec.h"
#include "imaging/tga/tga_format.h"
#include "platform/heap.h"
#include "platform/le_bytes.h"

namespace {

using namespace tgafmt;

// How stored pixels become image pixels.
enum class Conversion {
  kIndex,      // 8-bit index, kept with the palette
  kIndexRgba,  // 8-bit index into a map of 32-bit entries, replaced by R, G, B, A
  kGrey,       // 8-bit grey g to g, g, g
  kRgb555,     // 16 bits: 5 bits each of R, G, B and an alpha bit
  kBgr,        // B, G, R to R, G, B
  kBgra,       // B, G, R, A to R, G, B, A
};

struct Layout {
  Conversion conversion;
  uint32_t storedBytes;  // bytes per stored pixel
  int32_t imageBytes;    // bytes per image pixel
  bool rle;
};

bool IsColorMapEntrySize(uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// The stored layouts this codec reads. 8-bit images need one of the descriptors 0, 1
// and 8 (so no top-down colour-mapped or grey files); 16-, 24- and 32-bit images must be
// true-colour, since nothing says what such pixels would mean in another image type.
bool ClassifyLayout(const Header& h, Layout& out) {
  if (h.width == 0 || h.height == 0) return false;
  const uint8_t baseType = uint8_t(h.imageType & ~kTypeRleFlag);
  if (baseType == 0 || baseType > kTypeGrey) return false;
  out.rle = (h.imageType & kTypeRleFlag) != 0;
  out.storedBytes = h.pixelDepth / 8u;
  switch (h.pixelDepth) {
    case 8:
      if (h.descriptor != 0 && h.descriptor != 1 && h.descriptor != 8) return false;
      if (baseType == kTypeGrey) {
        out.conversion = Conversion::kGrey;
        out.imageBytes = 3;
        return true;
      }
      if (baseType != kTypeColorMapped || h.colorMapType != 1 || h.colorMapLength == 0 ||
          h.colorMapLength > kMaxColorMapEntries || !IsColorMapEntrySize(h.colorMapBits)) {
        return false;
      }
      out.conversion = h.colorMapBits == 32 ? Conversion::kIndexRgba : Conversion::kIndex;
      out.imageBytes = h.colorMapBits == 32 ? 4 : 1;
      return true;
    case 16:
      if (h.descriptor != 0 && h.descriptor != 1) return false;
      out.conversion = Conversion::kRgb555;
      out.imageBytes = 4;
      return baseType == kTypeTrueColor;
    case 24:
      out.conversion = Conversion::kBgr;
      out.imageBytes = 3;
      return baseType == kTypeTrueColor;
    case 32:
      out.conversion = Conversion::kBgra;
      out.imageBytes = 4;
      return baseType == kTypeTrueColor;
    default:
      return false;
  }
}

// The extension area's attributes type, or kAttributesPremultiplied when the file has
// no TGA 2.0 footer or no extension area. False when the file is shorter than a footer.
bool ReadAttributesType(CDataFile* file, uint8_t& attributesType) {
  attributesType = kAttributesPremultiplied;
  uint8_t bytes[kFooterSize];
  if (file->GetSize() < kFooterSize || file->Seek(-int32_t(kFooterSize), 2) < 0 ||
      file->Read(bytes, kFooterSize) != kFooterSize) {
    return false;
  }
  Footer footer;
  ParseFooter(bytes, footer);
  if (!footer.hasSignature || footer.extensionOffset == 0) return true;
  uint8_t area[kExtensionSize];
  const uint32_t offset = footer.extensionOffset;
  // An extension area that cannot be read counts as missing.
  if (offset <= uint32_t(INT32_MAX) && file->Seek(int32_t(offset), 0) == int32_t(offset) &&
      file->Read(area, kExtensionSize) == kExtensionSize) {
    attributesType = area[kAttributesTypeOffset];
  }
  return true;
}

bool ReadFileHeader(CDataFile* file, Header& header) {
  uint8_t bytes[kHeaderSize];
  if (file->Seek(0, 0) != 0 || file->Read(bytes, kHeaderSize) != kHeaderSize) return false;
  ParseHeader(bytes, header);
  return true;
}

// Bytes from the data file through a buffer, since run-length data is read a few bytes
// at a time.
class BufferedReader {
 public:
  explicit BufferedReader(CDataFile* file) : file_(file), buffer_(1 << 16) {}

  bool Read(uint8_t* out, size_t n) {
    while (n > 0) {
      if (next_ == end_) {
        end_ = file_->Read(buffer_.data(), uint32_t(buffer_.size()));
        next_ = 0;
        if (end_ == 0) return false;
      }
      const size_t chunk = std::min(n, end_ - next_);
      std::memcpy(out, buffer_.data() + next_, chunk);
      next_ += chunk;
      out += chunk;
      n -= chunk;
    }
    return true;
  }

 private:
  CDataFile* file_;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
};

// Stored pixels in file order. Run-length packets may cross row ends, so the packet in
// progress is kept between calls; a packet longer than what is asked for is cut there,
// and whatever it holds beyond the last row is never read.
class PixelStream {
 public:
  PixelStream(BufferedReader& in, uint32_t pixelBytes, bool rle)
      : in_(in), pixelBytes_(pixelBytes), rle_(rle) {}

  bool Read(uint8_t* out, uint32_t count) {
    if (!rle_) return in_.Read(out, size_t(count) * pixelBytes_);
    while (count > 0) {
      if (packetLeft_ == 0 && !StartPacket()) return false;
      const uint32_t n = std::min(packetLeft_, count);
      if (run_) {
        for (uint32_t i = 0; i < n; ++i, out += pixelBytes_) std::memcpy(out, runPixel_, pixelBytes_);
      } else {
        if (!in_.Read(out, size_t(n) * pixelBytes_)) return false;
        out += size_t(n) * pixelBytes_;
      }
      packetLeft_ -= n;
      count -= n;
    }
    return true;
  }

 private:
  bool StartPacket() {
    uint8_t header;
    if (!in_.Read(&header, 1)) return false;
    packetLeft_ = (header & kPacketCountMask) + 1u;
    run_ = (header & kRunFlag) != 0;
    return !run_ || in_.Read(runPixel_, pixelBytes_);
  }

  BufferedReader& in_;
  const uint32_t pixelBytes_;
  const bool rle_;
  uint32_t packetLeft_ = 0;
  bool run_ = false;
  uint8_t runPixel_[4] = {};
};

// A 16-bit value as R, G, B (5 bits each, widened to the top of a byte) and the alpha.
void Rgb555(uint16_t v, bool alphaBit, uint8_t* out) {
  out[0] = uint8_t((v >> 7) & 0xF8);
  out[1] = uint8_t((v >> 2) & 0xF8);
  out[2] = uint8_t((v << 3) & 0xF8);
  // Bit 15 is alpha only when the descriptor declares an attribute bit; otherwise it
  // is unused and the pixel is opaque.
  out[3] = (!alphaBit || (v & 0x8000)) ? 255 : 0;
}

struct RowContext {
  bool alphaBit;                 // 16-bit pixels carry one bit of alpha
  bool opaque;                   // 32-bit alpha bytes hold no alpha (attributes type 0 or 1)
  const uint8_t* rgbaMap;        // 256 R, G, B, A entries for kIndexRgba
};

void ConvertRow(const uint8_t* in, uint8_t* out, uint32_t width, Conversion c, const RowContext& ctx) {
  switch (c) {
    case Conversion::kIndex:
      std::memcpy(out, in, width);
      break;
    case Conversion::kIndexRgba:
      for (uint32_t x = 0; x < width; ++x) std::memcpy(out + 4 * x, ctx.rgbaMap + 4 * in[x], 4);
      break;
    case Conversion::kGrey:
      for (uint32_t x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
      break;
    case Conversion::kRgb555:
      for (uint32_t x = 0; x < width; ++x) Rgb555(le::Get16(in + 2 * x), ctx.alphaBit, out + 4 * x);
      break;
    case Conversion::kBgr:
      for (uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
      break;
    case Conversion::kBgra:
      for (uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = ctx.opaque ? 255 : in[3];
      }
      break;
  }
}

// Reads `length` colour-map entries of `bits` each into the palette (R, G, B) and, for
// 32-bit entries, the R, G, B, A map. Entries past `length` stay zero.
bool ReadColorMap(CDataFile* file, uint32_t length, uint8_t bits, uint8_t* palette, uint8_t* rgbaMap) {
  const uint32_t entryBytes = (bits + 7u) / 8u;
  std::vector<uint8_t> map(size_t(length) * entryBytes);
  if (file->Read(map.data(), uint32_t(map.size())) != map.size()) return false;
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t* e = map.data() + size_t(i) * entryBytes;
    uint8_t rgba[4];
    if (entryBytes == 2) {
      Rgb555(le::Get16(e), false, rgba);
    } else {
      rgba[0] = e[2];
      rgba[1] = e[1];
      rgba[2] = e[0];
      rgba[3] = entryBytes == 4 ? e[3] : 255;
    }
    if (palette) std::memcpy(palette + 3 * i, rgba, 3);
    if (rgbaMap) std::memcpy(rgbaMap + 4 * i, rgba, 4);
  }
  return true;
}

// The fewest bytes that can hold `pixels` stored pixels: every pixel for plain data; a
// header and one pixel per 128 pixels for run-length data. Checked against the file
// before the image is allocated, so a short file cannot claim a huge image.
uint64_t SmallestPixelData(uint64_t pixels, uint32_t pixelBytes, bool rle) {
  if (!rle) return pixels * pixelBytes;
  return (pixels + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + pixelBytes);
}

}  // namespace

int CTgaCodec::ReadHeader() {
  uint8_t attributesType;
  Header header;
  Layout layout;
  if (file_ == nullptr || !ReadAttributesType(file_, attributesType) || !ReadFileHeader(file_, header) ||
      !ClassifyLayout(header, layout)) {
    return 0;
  }
  image_->width = header.width;
  image_->height = header.height;
  image_->bytesPerPixel = layout.imageBytes;
  return 1;
}

int CTgaCodec::Load() {
  image_->bytesPerPixel = 0;
  image_->width = 0;
  image_->height = 0;
  uint8_t attributesType;
  Header h;
  Layout layout;
  if (file_ == nullptr || !ReadAttributesType(file_, attributesType) || !ReadFileHeader(file_, h) ||
      !ClassifyLayout(h, layout)) {
    return 0;
  }
  const bool mapped = layout.conversion == Conversion::kIndex || layout.conversion == Conversion::kIndexRgba;
  const uint32_t mapBytes = h.colorMapLength * ((h.colorMapBits + 7u) / 8u);
  const uint32_t mapStart = kHeaderSize + h.idLength;
  const uint32_t dataStart = mapStart + mapBytes;
  const uint64_t pixelCount = uint64_t(h.width) * h.height;
  if (dataStart + SmallestPixelData(pixelCount, layout.storedBytes, layout.rle) > file_->GetSize()) return 0;

  uint8_t* pixels = AllocatePixels(h.width, h.height, layout.imageBytes);
  uint8_t* palette = layout.conversion == Conversion::kIndex
                         ? static_cast<uint8_t*>(HeapAllocZeroed(CImageBuf::kPaletteBytes))
                         : nullptr;
  std::vector<uint8_t> rgbaMap(layout.conversion == Conversion::kIndexRgba ? kMaxColorMapEntries * 4 : 0);
  bool ok = pixels != nullptr && (layout.conversion != Conversion::kIndex || palette != nullptr);
  if (ok && mapped) {
    ok = file_->Seek(int32_t(mapStart), 0) == int32_t(mapStart) &&
         ReadColorMap(file_, h.colorMapLength, h.colorMapBits, palette, rgbaMap.empty() ? nullptr : rgbaMap.data());
  }
  if (ok) ok = file_->Seek(int32_t(dataStart), 0) == int32_t(dataStart);

  const RowContext ctx{(h.descriptor & kDescriptorAlphaBits) != 0,
                       attributesType == kAttributesNoAlpha || attributesType == kAttributesIgnorable,
                       rgbaMap.data()};
  BufferedReader reader(file_);
  PixelStream stream(reader, layout.storedBytes, layout.rle);
  std::vector<uint8_t> row(ok ? size_t(h.width) * layout.storedBytes : 0);
  const bool topDown = (h.descriptor & kDescriptorTopDown) != 0;
  const size_t imageStride = size_t(h.width) * size_t(layout.imageBytes);
  for (uint32_t k = 0; ok && k < h.height; ++k) {
    ok = stream.Read(row.data(), h.width);
    const uint32_t y = topDown ? k : h.height - 1u - k;
    if (ok) ConvertRow(row.data(), pixels + y * imageStride, h.width, layout.conversion, ctx);
  }
  if (!ok) {
    HeapFree(pixels);
    HeapFree(palette);
    return 0;
  }
  image_->bytesPerPixel = layout.imageBytes;
  image_->width = h.width;
  image_->height = h.height;
  image_->pixels = pixels;
  image_->palette = palette;
  return 1;
}
