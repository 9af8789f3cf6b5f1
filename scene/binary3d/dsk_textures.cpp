/*
 * Turns material textures into JPEG and GIF archive members, and turns such images back into raw
 * pixels. A save calls SaveTextures twice: the first pass encodes images and flags the materials
 * whose images went out, the second follows those flags and swaps the pixel entries into a spare
 * table. The passes must run in that order, and ClearImageMarks takes the flags off afterwards.
 * LoadTexture works the other way on one image, decoding the entry's own bytes or the members
 * under g_loadedFile, then rewriting the entry and its size fields. ImageFields lets both
 * directions treat first and second images alike.
 */
#include "scene/binary3d/dsk_textures.h"

#include <cstring>
#include <map>
#include <set>

#include "imaging/archive_path.h"
#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/zip_directory.h"
#include "scene/importer/texture_pixels.h"
#include "vxq/fixed_text.h"

// LoadTexture uses this path like a folder: scene.3d and a material named wood give
// scene.3d/wood.jpg.
std::string g_loadedFile;

namespace {

constexpr std::int32_t kJpegQuality = 90;
// 256 colours of three bytes.
constexpr std::uint32_t kPaletteBytes = 768;

// One image of a material: the material's own fields, or those of its second-image header.
struct ImageFields {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t frames;
  std::uint8_t bitsPerPixel;
  std::uint16_t pixelEntry;
  std::int16_t paletteEntry;
};

// The result is a copy, so LoadTexture has to write new sizes and palette numbers back to the
// material or header itself.
ImageFields FieldsOf(const CMtl& m, const secondImageHeader* h) {
  if (h) return {h->width, h->height, h->frames, h->bitsPerPixel, h->pixelEntry, std::int16_t(h->paletteEntry)};
  return {m.width, m.height, m.frames, m.bitsPerPixel, m.pixelEntry, m.paletteEntry};
}

// Both 0 and kNoIndex mean that there is no second image.
bool HasSecondImage(const CMtl& m) { return m.secondImage != 0 && m.secondImage != kNoIndex; }

secondImageHeader* SecondImageOf(CDskTbl& table, const CMtl& m) {
  if (!HasSecondImage(m)) return nullptr;
  const auto headers = table.Records<secondImageHeader>(m.secondImage);
  return headers.empty() ? nullptr : &headers[0];
}

// The member name of an image: the material name, "_1" for the second image, then the extension.
std::string MemberName(const CMtl& m, bool second, const char* extension) {
  // For a material named wood this gives wood.jpg, and wood_1.jpg for its second image.
  return std::string(FixedText(m.name)) + (second ? "_1" : "") + extension;
}

// A name that stays one member of the archive: no folders, drives or parent steps.
bool IsSafeTextureName(const CMtl& m) {
  const std::string_view name = FixedText(m.name);
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != ".." &&
         IsSafeMemberName(std::string(name) + ".jpg");
}

// Gives null for an entry that is out of range, missing or shorter than 768 bytes, so a caller can
// look up any 8-bit index without a further check.
const std::uint8_t* PaletteBytes(const CDskTbl& table, std::int32_t entry) {
  if (entry <= 0 || entry >= kNoIndex || !table.Exists(std::uint16_t(entry))) return nullptr;
  const CDskEntry* e = table.Entry(std::uint16_t(entry));
  return e->bytes >= kPaletteBytes ? static_cast<const std::uint8_t*>(e->data) : nullptr;
}

// The pixels and palette that the image points at belong to the caller; Reset runs on success and
// failure alike, while they are still alive. An empty result counts as a failure.
bool Encode(CImageBuf& image, std::vector<std::uint8_t>& out) {
  CDataFile memory(nullptr);
  image.quality = kJpegQuality;
  image.frames = 1;
  const bool saved = image.SaveToData(&memory) == 1;
  image.Reset();
  if (saved && memory.GetBuffer()) out.assign(memory.GetBuffer(), memory.GetBuffer() + memory.GetSize());
  return saved && !out.empty();
}

enum class Saved { kToArchive, kInStream, kFailed };

// Encodes one image into members; kInStream when it is not one the archive can hold.
Saved EncodeImage(std::vector<TextureMember>& members, const CDskTbl& table, const CMtl& m, const ImageFields& f,
                  bool second) {
  // Frames are stacked downwards in one picture: 64 x 64 with 4 frames becomes 64 x 256. The
  // products are 64-bit because three 16-bit factors can exceed 32 bits.
  const std::uint64_t rows = std::uint64_t(f.height) * f.frames;
  const std::uint32_t bytes = f.bitsPerPixel / 8;
  const std::uint64_t pixels = std::uint64_t(f.width) * rows;
  // Only 8, 24 and 32 bits per pixel pass; 16 bits gives 2 bytes and stays in the stream, as does
  // an image with a zero width, height or frame count.
  if (pixels == 0 || pixels > 0x7FFFFFFF || (bytes != 1 && bytes != 3 && bytes != 4)) return Saved::kInStream;
  const CDskEntry* e = table.Entry(f.pixelEntry);
  // The descriptor is read only after Exists has confirmed the entry.
  if (!table.Exists(f.pixelEntry) || e->bytes < pixels * bytes) return Saved::kInStream;
  const auto* src = static_cast<const std::uint8_t*>(e->data);

  std::vector<std::uint8_t> rgb(pixels * 3);
  std::vector<std::uint8_t> mask;
  if (bytes == 1) {
    // A texture without a palette of its own is drawn through the scene's.
    const std::uint8_t* palette = PaletteBytes(table, f.paletteEntry);
    if (!palette) palette = PaletteBytes(table, table.paletteEntry);
    if (!palette) return Saved::kInStream;
    for (std::uint64_t i = 0; i < pixels; ++i) std::memcpy(&rgb[i * 3], palette + 3 * src[i], 3);
    // With the alpha flag, index 0 is the transparent colour of an 8-bit texture: it gets mask
    // value 0, every other index 255.
    if (m.flags & mtlflag::alpha) {
      mask.resize(pixels);
      for (std::uint64_t i = 0; i < pixels; ++i) mask[i] = src[i] ? 255 : 0;
    }
  } else if (bytes == 4) {
    // The first three bytes of a pixel are its colour, the fourth goes to the mask.
    mask.resize(pixels);
    for (std::uint64_t i = 0; i < pixels; ++i) {
      std::memcpy(&rgb[i * 3], src + i * 4, 3);
      mask[i] = src[i * 4 + 3];
    }
  } else {
    std::memcpy(rgb.data(), src, rgb.size());
  }

  CImageBuf colour;
  colour.width = f.width;
  // The cast cannot overflow: the width is at least 1 and the pixel count was limited to
  // 0x7FFFFFFF above.
  colour.height = std::int32_t(rows);
  colour.bytesPerPixel = 3;
  colour.pixels = rgb.data();
  TextureMember jpg{MemberName(m, second, ".jpg"), {}};
  if (!Encode(colour, jpg.bytes)) return Saved::kFailed;
  members.push_back(std::move(jpg));
  if (!mask.empty()) {
    // A grey ramp as palette makes each mask value its own colour, so 128 is stored as index 128
    // showing (128, 128, 128).
    std::uint8_t grey[kPaletteBytes];
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = std::uint8_t(i);
    CImageBuf alpha;
    alpha.width = f.width;
    alpha.height = std::int32_t(rows);
    alpha.bytesPerPixel = 1;
    alpha.pixels = mask.data();
    alpha.palette = grey;
    TextureMember gif{MemberName(m, second, ".gif"), {}};
    // The colour member is already in the list when this fails; SaveTextures then returns 0 and
    // the list is not complete.
    if (!Encode(alpha, gif.bytes)) return Saved::kFailed;
    members.push_back(std::move(gif));
  }
  return Saved::kToArchive;
}

// Marks and encodes; state shared across the materials of one save.
struct EncodeState {
  std::vector<TextureMember>& members;
  std::set<std::string> takenNames;          // folded as the archive looks names up
  std::set<std::uint16_t> encodedEntries;    // pixel entries already in the archive
};

Saved SaveOne(EncodeState& s, const CDskTbl& table, const CMtl& m, const ImageFields& f, bool second) {
  if (f.pixelEntry == 0 || f.pixelEntry == kNoIndex) return Saved::kInStream;
  // A shared entry was encoded for an earlier material; reporting it as archived gets this
  // material flagged too.
  if (s.encodedEntries.count(f.pixelEntry)) return Saved::kToArchive;
  if (!IsSafeTextureName(m)) return Saved::kInStream;
  const std::string jpg = ZipDirectory::FoldedName(MemberName(m, second, ".jpg"));
  // Both names are tested and reserved even if no mask gets written, since LoadTexture takes a
  // matching .gif beside the .jpg as its mask and would otherwise pick up another texture's image.
  const std::string gif = ZipDirectory::FoldedName(MemberName(m, second, ".gif"));
  // Names another texture took stay with it; this one keeps its pixels in the stream.
  if (s.takenNames.count(jpg) || s.takenNames.count(gif)) return Saved::kInStream;
  const Saved result = EncodeImage(s.members, table, m, f, second);
  if (result == Saved::kToArchive) {
    s.takenNames.insert(jpg);
    s.takenNames.insert(gif);
    s.encodedEntries.insert(f.pixelEntry);
  }
  return result;
}

void MoveToSpare(CDskTbl& table, CDskTbl& spare, std::uint16_t index) {
  const CDskEntry* e = table.Entry(index);
  if (!table.Exists(index) || e->bytes <= 1) return;  // moved already for a material sharing it
  // The one-byte entry is built in the spare table under the same index and type, then exchanged
  // with the full one. If it cannot be made, the pixels simply stay in the table and are written
  // with the stream.
  if (spare.SetEntry(index, 1, 1, e->type)) table.SwapEntry(spare, index);
}

}  // namespace

int SaveTexture(CDskTbl& table, CDskTbl& spare, CMtl& material, secondImageHeader* header) {
  const ImageFields f = FieldsOf(material, header);
  if (f.pixelEntry == 0 || f.pixelEntry == kNoIndex) return 0;
  MoveToSpare(table, spare, f.pixelEntry);
  return 1;
}

// The pass without members depends on the flags set by the pass with them, and moves nothing for
// an unflagged material.
int SaveTextures(std::vector<TextureMember>* members, CDskTbl& table, CDskTbl& spare) {
  const auto materials = table.Records<CMtl>(table.materialEntry);
  if (!members) {
    for (CMtl& m : materials) {
      if (m.flags & mtlflag::imageMember) SaveTexture(table, spare, m, nullptr);
      secondImageHeader* h = SecondImageOf(table, m);
      if ((m.flags & mtlflag::secondImageMember) && h) SaveTexture(table, spare, m, h);
    }
    return 1;
  }
  EncodeState state{*members, {}, {}};
  for (CMtl& m : materials) {
    // Entry numbers from 0x8000 up are negative as 16-bit values and are skipped with 0. The skip
    // covers the second image too.
    if (!(m.flags & mtlflag::textured) || m.pixelEntry == 0 || std::int16_t(m.pixelEntry) <= 0) continue;
    Saved saved = SaveOne(state, table, m, FieldsOf(m, nullptr), false);
    // Flags set on earlier materials remain after this return, so the caller must still run
    // ClearImageMarks.
    if (saved == Saved::kFailed) return 0;
    if (saved == Saved::kToArchive) m.flags |= mtlflag::imageMember;
    if (const secondImageHeader* h = SecondImageOf(table, m)) {
      saved = SaveOne(state, table, m, FieldsOf(m, h), true);
      if (saved == Saved::kFailed) return 0;
      if (saved == Saved::kToArchive) m.flags |= mtlflag::secondImageMember;
    }
  }
  return 1;
}

// Runs after the stream is written: the stored materials keep the flags, the table in memory does
// not.
void ClearImageMarks(CDskTbl& table) {
  for (CMtl& m : table.Records<CMtl>(table.materialEntry))
    m.flags &= ~(mtlflag::imageMember | mtlflag::secondImageMember);
}

namespace {

// The loaded image as pixels of `type` bytes (1, 3 or 4); `mask`, when loaded, gives alpha.
bool ImagePixels(const CImageBuf& colour, const CImageBuf* mask, int type, std::vector<std::uint8_t>& out) {
  const std::size_t pixels = std::size_t(colour.width) * std::size_t(colour.height);
  out.assign(pixels * std::size_t(type), 0);
  // Indexed and four-byte images are copied as they are, so the depth must equal the type; the
  // mask is not used here.
  if (type == 1 || colour.bytesPerPixel == 4) {
    if (colour.bytesPerPixel != type) return false;
    std::memcpy(out.data(), colour.pixels, out.size());
    return true;
  }
  // Stands in as palette for a one-byte image that brings none, which then reads as greyscale.
  std::uint8_t grey[kPaletteBytes];
  for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = std::uint8_t(i);
  if (colour.bytesPerPixel != 1 && colour.bytesPerPixel != 3) return false;
  const TextureSource source{colour.width, colour.height, colour.bytesPerPixel, colour.pixels,
                             colour.palette ? colour.palette : grey, mask ? mask->pixels : nullptr};
  CopyOriented(source, 0, type, out.data());
  return true;
}

}  // namespace

int LoadTexture(CDskTbl& table, CMtl& material, secondImageHeader* header, bool fromFiles) {
  const ImageFields f = FieldsOf(material, header);
  if (f.pixelEntry == 0 || f.pixelEntry == kNoIndex || !table.Entry(f.pixelEntry)) return 0;
  const CDskEntry* e = table.Entry(f.pixelEntry);
  CImageBuf colour, mask;
  int type = 0;
  // More than one byte means an encoded image; a single byte is the placeholder a save leaves, and
  // the picture has to come from the members.
  if (e->bytes > 1 && e->data) {
    CDataFile encoded(static_cast<std::uint8_t*>(e->data), e->bytes);
    if (!colour.LoadFromData(&encoded)) return 0;
    type = colour.bytesPerPixel;
  } else {
    if (!fromFiles || !IsSafeTextureName(material)) return 0;
    const std::string base = g_loadedFile + "/";
    if (colour.LoadFromFile((base + MemberName(material, header != nullptr, ".jpg")).c_str())) {
      // A mask of another size or depth is ignored, and the texture loads as plain 24-bit colour.
      const bool masked = mask.LoadFromFile((base + MemberName(material, header != nullptr, ".gif")).c_str()) &&
                          mask.bytesPerPixel == 1 && mask.width == colour.width && mask.height == colour.height;
      type = masked ? 4 : 3;
    } else if (colour.LoadFromFile((base + MemberName(material, header != nullptr, ".gif")).c_str())) {
      // A .gif without a .jpg is an indexed texture: its indices and palette are kept.
      type = 1;
    } else {
      return 0;
    }
  }
  if ((type != 1 && type != 3 && type != 4) || colour.width <= 0 || colour.height <= 0 ||
      colour.width > 0xFFFF) return 0;
  std::vector<std::uint8_t> pixels;
  if (!ImagePixels(colour, type == 4 ? &mask : nullptr, type, pixels)) return 0;
  // Undoes the stacking of the save: 256 rows with 4 frames give a height of 64. A frame count of
  // 0 is taken as 1.
  const std::uint16_t frames = f.frames ? f.frames : 1;
  const std::uint32_t height = std::uint32_t(colour.height) / frames;
  if (height == 0 || height > 0xFFFF) return 0;

  // The type is taken before SetEntry replaces the entry.
  const std::uint16_t entryType = e->type ? e->type : kEntryPixels;
  if (!table.SetEntry(f.pixelEntry, 1, std::uint32_t(pixels.size()), entryType)) return 0;
  std::memcpy(table.Entry(f.pixelEntry)->data, pixels.data(), pixels.size());
  if (type == 1 && colour.palette) {
    std::int32_t palette = f.paletteEntry;
    if (palette <= 0 || palette >= kNoIndex || !table.Exists(std::uint16_t(palette)) ||
        table.Entry(std::uint16_t(palette))->bytes < kPaletteBytes) {
      // The material's own palette entry is overwritten if it can hold 768 bytes; otherwise a new
      // one is added and its number stored below.
      palette = table.Add(1, kPaletteBytes, kEntryPalette);
      if (palette == kNoIndex) return 0;
    }
    std::memcpy(table.Entry(std::uint16_t(palette))->data, colour.palette, kPaletteBytes);
    if (header) header->paletteEntry = std::uint16_t(palette);
    else material.paletteEntry = std::int16_t(palette);
  }
  const std::uint8_t bits = std::uint8_t(type * 8);
  if (header) {
    header->width = std::uint16_t(colour.width);
    header->height = std::uint16_t(height);
    header->bitsPerPixel = bits;
  } else {
    material.width = std::uint16_t(colour.width);
    material.height = std::uint16_t(height);
    material.bitsPerPixel = bits;
    // Only the first image decides the alpha flag. A colour-keyed 8-bit texture that was saved as
    // .jpg and .gif returns here as 32-bit with alpha.
    material.flags = type == 4 ? material.flags | mtlflag::alpha : material.flags & ~mtlflag::alpha;
  }
  return 1;
}
