/*
 * Copies pixels out of a surface or an offscreen window into an Image, decoding each raw pixel
 * through its layout, and separately encodes an Image as a PNG. The readers return a zero-sized
 * Image when their source is unavailable. The encoder builds the whole file in memory, using zlib
 * for compression and chunk checksums, before it opens the output.
 */
#include "gfx/gfx_image.h"

#include <zlib.h>

#include <cstdio>

#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "gfx/pixel_layout.h"
#include "gfx/surface.h"
#include "platform/replacing_file.h"

namespace gfx {
namespace {

// PNG stores integers with the most significant byte first: 0x01020304 is appended as 01 02 03 04
// whatever the byte order of the machine.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data, so start is taken
// after the length is written. Exactly four characters of type are copied.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

Image ReadSurfaceImage(IDirectDrawSurface4* surfaceInterface) {
  Image image;
  SurfaceImpl* surface = SurfaceImpl::FromInterface(surfaceInterface);
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  // Returning here on failure means Unlock below is reached only after a successful Lock.
  if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return image;
  image.width = static_cast<int>(desc.dwWidth);
  image.height = static_cast<int>(desc.dwHeight);
  image.argb.resize(static_cast<size_t>(image.width) * image.height);
  const PixelLayout& layout = surface->Layout();
  for (int y = 0; y < image.height; ++y) {
    // Rows are lPitch bytes apart, which may be more than width times bytes per pixel. The offset
    // is computed in ptrdiff_t, so it stays signed and wide.
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
    for (int x = 0; x < image.width; ++x)
      image.argb[static_cast<size_t>(y) * image.width + x] =
          DecodePixel(LoadRaw(row + x * layout.bytesPerPixel, layout.bytesPerPixel), layout, surface->PaletteEntries());
  }
  surface->Unlock(nullptr);
  return image;
}

Image ReadWindowImage(HWND window) {
  Image image;
  const WindowImage* source = OffscreenWindowImage(window);
  if (!source) return image;
  image.width = source->width;
  image.height = source->height;
  image.argb.resize(static_cast<size_t>(image.width) * image.height);
  const PixelLayout layout = LayoutOf(RgbFormat(static_cast<DWORD>(source->bytesPerPixel * 8)));
  // Window rows are packed without padding, so one running index covers them all: at width 640, i
  // = 641 is x = 1, y = 1.
  for (size_t i = 0; i < image.argb.size(); ++i)
    image.argb[i] = DecodePixel(LoadRaw(source->pixels.data() + i * source->bytesPerPixel, source->bytesPerPixel), layout,
                                nullptr);
  return image;
}

bool SavePng(const Image& image, const std::string& path) {
  std::vector<std::uint8_t> raw;
  // A row takes one filter byte plus three bytes per pixel, so a 2x2 image needs 2 * (1 + 6) = 14
  // bytes.
  raw.reserve(static_cast<size_t>(image.height) * (1 + static_cast<size_t>(image.width) * 3));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t c = image.At(x, y);
      // Alpha is dropped: 0xFF112233 is stored as 11 22 33, matching the RGB colour type in the
      // header.
      raw.push_back(static_cast<std::uint8_t>(c >> 16));
      raw.push_back(static_cast<std::uint8_t>(c >> 8));
      raw.push_back(static_cast<std::uint8_t>(c));
    }
  }
  // compressBound gives the worst case for the buffer. compress2 then overwrites packedSize with
  // the real length, and the buffer is cut to it so that IDAT carries no trailing bytes.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) return false;
  packed.resize(packedSize);

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(image.width));
  PutBigEndian(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", {});
  // Written beside the target and moved over it once complete: a failed write keeps the
  // picture that was there.
  ReplacingFile out(path);
  if (!out.Open()) return false;
  if (std::fwrite(file.data(), 1, file.size(), out.Stream()) != file.size()) return false;
  return out.Commit();
}

}  // namespace gfx
