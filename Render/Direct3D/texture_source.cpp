/*
 * Finds a material's record in g_textureTable, resolves the entries it names into pixel and
 * palette bytes, and converts one frame into a Direct3D texture surface. Existing data is reached
 * through MaterialRecord and EntryData, so a missing or too small entry ends in a 0 result instead
 * of a read past its end. FillTextureSurface gathers pixels and palettes before it locks the
 * surface. GetMaterialPalette can add an entry to the table, so the record is looked up again
 * after it.
 */
#include "Render/Direct3D/texture_source.h"

#include <array>
#include <cstring>

#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/texture_palette.h"
#include "Render/Direct3D/texture_pixels.h"
#include "base/trace.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

namespace {

constexpr std::uint32_t kPaletteBytes = 256 * 3;
constexpr std::uint32_t kMapBytes = 256;
constexpr std::uint16_t kPaletteEntryType = 0x2A;

CMtl* MaterialRecord(int material) {
  if (!g_textureTable || material < 0) return nullptr;
  const auto records = g_textureTable->Records<CMtl>(g_textureTable->materialEntry);
  return static_cast<std::size_t>(material) < records.size() ? &records[material] : nullptr;
}

// The data of an entry that holds at least `bytes` bytes, else null.
const std::uint8_t* EntryData(std::uint16_t index, std::uint64_t bytes) {
  if (!g_textureTable->Exists(index)) return nullptr;
  const CDskEntry* e = g_textureTable->Entry(index);
  return e->bytes >= bytes ? static_cast<const std::uint8_t*>(e->data) : nullptr;
}

// A signed entry field from 1 to 32767.
bool NamesEntry(std::uint16_t field) { return static_cast<std::int16_t>(field) > 0; }

std::string RecordName(const CMtl& m) { return std::string(m.name, strnlen(m.name, sizeof m.name)); }

// Rounds up to whole bytes: 15 bits give (15 - 1) / 8 + 1 = 2, the same as 16. A depth outside 1
// to 32 gives 0, which FillTextureSurface refuses for a source image.
int BytesPerPixel(int bits) { return bits > 0 && bits <= 32 ? (bits - 1) / 8 + 1 : 0; }

// A stored count of 0 means one frame, which also keeps the modulo in FillTextureSurface from
// dividing by zero.
int FrameCount(const CMtl& m) { return m.frames == 0 ? 1 : m.frames; }

// The R, G, B colours of a 1-byte image: its own palette, else the table's palette through
// the record's colour map (or none). Null when the entries are not there.
const std::uint8_t* SourcePalette(const CMtl& m, std::array<std::uint8_t, kPaletteBytes>& mapped) {
  // An own palette is returned in place and leaves `mapped` untouched; otherwise the result points
  // into `mapped`, so the caller's array must outlive its use.
  if (m.paletteEntry > 0) return EntryData(static_cast<std::uint16_t>(m.paletteEntry), kPaletteBytes);
  const std::uint8_t* table = EntryData(g_textureTable->paletteEntry, kPaletteBytes);
  if (!table) return nullptr;
  const std::uint8_t* map = nullptr;
  if (NamesEntry(m.mapEntry)) {
    map = EntryData(m.mapEntry, kMapBytes);
    if (!map) return nullptr;
  }
  // With map[5] = 9, colour 5 (bytes 15 to 17) is copied from the table's colour 9 (bytes 27 to
  // 29).
  for (std::uint32_t i = 0; i < 256; ++i) std::memcpy(&mapped[3 * i], table + 3 * (map ? map[i] : i), 3);
  return mapped.data();
}

// Adds a palette chosen from the first frame of a 24-bit image as the record's own.
bool MakeOwnPalette(int material) {
  const CMtl* m = MaterialRecord(material);
  if (m->bitsPerPixel != 24 || !NamesEntry(m->pixelEntry)) return false;
  const std::uint64_t pixels = std::uint64_t{m->width} * m->height;
  if (pixels == 0 || !EntryData(m->pixelEntry, pixels * 3)) return false;
  const std::uint16_t added = g_textureTable->Add(256, 3, kPaletteEntryType);
  // paletteEntry is a signed 16-bit field: an index above 0x7FFF would turn negative and read as
  // no own palette.
  if (added == kNoIndex || added > 0x7FFF) return false;
  // Adding may move the descriptors; the records and pixels stay where they are.
  CMtl* record = MaterialRecord(material);
  record->paletteEntry = static_cast<std::int16_t>(added);
  auto* palette = static_cast<std::uint8_t*>(g_textureTable->Entry(added)->data);
  CTexturePaletteBuilder().Build(EntryData(record->pixelEntry, pixels * 3), static_cast<unsigned>(pixels), 255,
                                 palette);
  return true;
}

}  // namespace

int GetMaterialImageInfo(int material, std::string& name, int& width, int& height, int& bitsPerPixel, int& frames) {
  const CMtl* m = MaterialRecord(material);
  if (!m) return 0;
  name = RecordName(*m);
  width = m->width;
  height = m->height;
  bitsPerPixel = m->bitsPerPixel;
  frames = m->frames;
  return 1;
}

int GetMaterialPalette(int material, PALETTEENTRY* out) {
  const CMtl* m = MaterialRecord(material);
  if (!m) return 0;
  // Once a palette has been built, paletteEntry is positive, so later calls skip this step and
  // reuse it.
  if (!g_textureTable->Exists(g_textureTable->paletteEntry) && m->paletteEntry <= 0) {
    if (!MakeOwnPalette(material)) return 0;
    m = MaterialRecord(material);
  }
  // The record's colour map plays no part here, unlike in SourcePalette.
  const std::uint8_t* colours =
      m->paletteEntry > 0 ? EntryData(static_cast<std::uint16_t>(m->paletteEntry), kPaletteBytes)
                          : EntryData(g_textureTable->paletteEntry, kPaletteBytes);
  if (!colours) return 0;
  for (int i = 0; i < 256; ++i) out[i] = {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], 0};
  return 1;
}

int FillTextureSurface(int material, int frame, IDirectDrawSurface4* surface) {
  const CMtl* m = MaterialRecord(material);
  if (!m || !surface) return 0;
  if (m->pixelEntry == kNoIndex) {
    TraceMessage("Empty Map in Material %s\n", RecordName(*m).c_str());
    return 0;
  }
  const TextureFormat* format = CurrentTextureFormat();
  const int srcBytes = BytesPerPixel(m->bitsPerPixel);
  if (!format || srcBytes == 0 || !NamesEntry(m->pixelEntry) || m->width == 0 || m->height == 0) return 0;
  const int frames = FrameCount(*m);
  const std::uint64_t frameBytes = std::uint64_t{m->width} * m->height * static_cast<std::uint32_t>(srcBytes);
  // The entry must hold all frames, not just the wanted one. At 64 x 64 pixels of 3 bytes a frame
  // takes 12288 bytes, so 4 frames need 49152 and frame 2 starts at byte 24576.
  const std::uint8_t* pixels = EntryData(m->pixelEntry, frameBytes * static_cast<std::uint32_t>(frames));
  if (!pixels) return 0;
  frame %= frames;
  // The remainder keeps the sign of `frame`: with 4 frames, -1 stays -1 and becomes frame 3.
  if (frame < 0) frame += frames;
  pixels += frameBytes * static_cast<std::uint32_t>(frame);

  std::array<std::uint8_t, kPaletteBytes> mapped;
  const std::uint8_t* palette = nullptr;
  if (srcBytes == 1) {
    palette = SourcePalette(*m, mapped);
    if (!palette) return 0;
  }
  const int dstBytes = BytesPerPixel(format->bitCount);
  std::array<PALETTEENTRY, 256> target;
  if (dstBytes == 1 && !GetMaterialPalette(material, target.data())) return 0;
  m = MaterialRecord(material);  // making a palette may have added an entry

  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  // Every pixel is written below: a write-only lock spares the layer filling them first.
  const HRESULT locked = surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
  if (locked != 0) {
    g_textureResult = CD3DResult::Caused(locked);
    Warn(g_textureResult, "Lock failed while loading surface(loadtex)");
    return 0;
  }
  // Pixels are written dstBytes apart, so a surface of another depth is refused, after releasing
  // the lock. Whole bytes are compared, so 15 and 16 bits count as equal.
  if (BytesPerPixel(static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount)) != dstBytes) {
    surface->Unlock(nullptr);
    return 0;
  }
  auto* dst = static_cast<std::uint8_t*>(desc.lpSurface);
  const int width = static_cast<int>(desc.dwWidth), height = static_cast<int>(desc.dwHeight);
  // The size and pitch come from the locked surface, and the image is resized to fit them. Both
  // converters give 1 when nothing was written, hence the inverted result below.
  const int unwritten =
      dstBytes == 1 ? MapToPalette(dst, width, height, desc.lPitch, pixels, m->width, m->height, srcBytes,
                                   m->width * srcBytes, palette, target.data())
                    : ResampleImage(dst, width, height, dstBytes, desc.lPitch, pixels, m->width, m->height, srcBytes,
                                    m->width * srcBytes, palette);
  surface->Unlock(nullptr);
  return unwritten ? 0 : 1;
}
