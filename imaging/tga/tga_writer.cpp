// Writing TGA 2.0 files: header, colour map, run-length encoded rows (bottom row
// first), the extension area and the footer.
#include <cstring>
#include <ctime>
#include <vector>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/tga/tga_codec.h"
#include "imaging/tga/tga_format.h"

namespace {

using namespace tgafmt;

constexpr uint32_t kMaxSide = 0xFFFF;  // width and height are u16 fields

// Appends one packet of `count` repetitions of `pixel`.
void PutRun(std::vector<uint8_t>& out, const uint8_t* pixel, size_t pixelBytes, int count) {
  out.push_back(uint8_t(kRunFlag | (count - 1)));
  out.insert(out.end(), pixel, pixel + pixelBytes);
}

// Run-length encodes one row of stored pixels: stretches of two or more equal pixels
// become runs of at most 128, single pixels are gathered into literal packets of at
// most 128; a run closes an open literal packet.
void EncodeRow(const uint8_t* row, uint32_t width, size_t pixelBytes, std::vector<uint8_t>& out) {
  auto same = [&](uint32_t a, uint32_t b) {
    return std::memcmp(row + a * pixelBytes, row + b * pixelBytes, pixelBytes) == 0;
  };
  uint32_t literalStart = 0;
  uint32_t literalCount = 0;
  auto closeLiteral = [&] {
    if (literalCount == 0) return;
    out.push_back(uint8_t(literalCount - 1));
    out.insert(out.end(), row + literalStart * pixelBytes, row + (literalStart + literalCount) * pixelBytes);
    literalCount = 0;
  };
  for (uint32_t x = 0; x < width;) {
    uint32_t stretch = 1;
    while (x + stretch < width && same(x, x + stretch)) ++stretch;
    if (stretch >= 2) {
      closeLiteral();
      for (uint32_t left = stretch; left > 0;) {
        const uint32_t n = left > uint32_t(kMaxPacketPixels) ? uint32_t(kMaxPacketPixels) : left;
        PutRun(out, row + x * pixelBytes, pixelBytes, int(n));
        left -= n;
      }
    } else {
      if (literalCount == uint32_t(kMaxPacketPixels)) closeLiteral();
      if (literalCount == 0) literalStart = x;
      ++literalCount;
    }
    x += stretch;
  }
  closeLiteral();
}

// One image row in stored order: the index bytes, or B, G, R (and A) per pixel.
void StoredRow(const uint8_t* in, uint32_t width, int32_t bytesPerPixel, uint8_t* out) {
  if (bytesPerPixel == 1) {
    std::memcpy(out, in, width);
    return;
  }
  for (uint32_t x = 0; x < width; ++x, in += bytesPerPixel, out += bytesPerPixel) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    if (bytesPerPixel == 4) out[3] = in[3];
  }
}

}  // namespace

int CTgaCodec::Save() {
  const CImageBuf& img = *image_;
  const int32_t bpp = img.bytesPerPixel;
  if (file_ == nullptr || img.pixels == nullptr || img.width <= 0 || img.height <= 0 ||
      uint32_t(img.width) > kMaxSide || uint32_t(img.height) > kMaxSide) {
    return 0;
  }
  if ((bpp == 1 && img.palette == nullptr) || (bpp != 1 && bpp != 3 && bpp != 4)) return 0;
  const uint32_t width = uint32_t(img.width);

  Header header{};
  header.colorMapType = bpp == 1 ? 1 : 0;
  header.imageType = uint8_t((bpp == 1 ? kTypeColorMapped : kTypeTrueColor) | kTypeRleFlag);
  header.colorMapLength = bpp == 1 ? uint16_t(kMaxColorMapEntries) : 0;
  header.colorMapBits = bpp == 1 ? 24 : 0;
  header.width = uint16_t(img.width);
  header.height = uint16_t(img.height);
  header.pixelDepth = uint8_t(8 * bpp);
  header.descriptor = bpp == 4 ? 8 : 0;  // 8 alpha bits; rows bottom-up
  uint8_t headerBytes[kHeaderSize];
  SerializeHeader(header, headerBytes);
  bool ok = file_->Write(headerBytes, kHeaderSize) == kHeaderSize;

  if (ok && bpp == 1) {
    uint8_t map[kMaxColorMapEntries * 3];
    for (uint32_t i = 0; i < kMaxColorMapEntries; ++i) {
      map[3 * i] = img.palette[3 * i + 2];
      map[3 * i + 1] = img.palette[3 * i + 1];
      map[3 * i + 2] = img.palette[3 * i];
    }
    ok = file_->Write(map, sizeof map) == sizeof map;
  }

  const size_t stride = size_t(width) * size_t(bpp);
  std::vector<uint8_t> stored(stride);
  std::vector<uint8_t> packets;
  for (int32_t y = img.height - 1; ok && y >= 0; --y) {
    StoredRow(img.pixels + size_t(y) * stride, width, bpp, stored.data());
    packets.clear();
    EncodeRow(stored.data(), width, size_t(bpp), packets);
    ok = file_->Write(packets.data(), uint32_t(packets.size())) == packets.size();
  }

  const int32_t extensionOffset = ok ? file_->Tell() : -1;
  ok = ok && extensionOffset >= 0;
  if (ok) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The image buffer holds R, G, B, A with straight (not multiplied) alpha.
    const Extension extension = WriterExtension(local, bpp == 4 ? kAttributesStraightAlpha : kAttributesNoAlpha);
    uint8_t area[kExtensionSize];
    SerializeExtension(extension, area);
    uint8_t footer[kFooterSize];
    SerializeFooter(uint32_t(extensionOffset), footer);
    ok = file_->Write(area, kExtensionSize) == kExtensionSize && file_->Write(footer, kFooterSize) == kFooterSize;
  }
  return ok ? 1 : 0;
}
