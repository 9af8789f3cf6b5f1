/*
 * Converts records of older layouts into the current structures. Nodes, cameras, lights and the
 * environment are read field by field or as a common prefix from raw bytes, with defaults for what
 * the older layout lacks. RepairFog and ApplyAmbientBoost work on the table's fog record and
 * environment. ConvertOldMaterials rebuilds the material entry and gives each material a colour
 * map into a scene palette that it finally shifts down by ten places. NearestOldPaletteIndex must
 * therefore see the palette before that shift, although it returns positions valid after it.
 */
#include "scene/binary3d/older_layouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "imaging/image/image_scale.h"
#include "platform/le_bytes.h"
#include "platform/saturating_int.h"

using le::Get16;
using le::Get32;
using le::GetI32;
using le::Put16;
using le::Put32;

namespace {

// Copies a text of at most `field` bytes (ended by NUL or the field) into `out`, which
// always ends in NUL within its `capacity` bytes.
void CopyText(char* out, std::size_t capacity, const std::uint8_t* in, std::size_t field) {
  // One byte of the capacity is held back for the NUL, so a longer text is cut; the remainder is
  // zeroed.
  const std::size_t n = std::min(strnlen(reinterpret_cast<const char*>(in), field), capacity - 1);
  std::memcpy(out, in, n);
  std::memset(out + n, 0, capacity - n);
}

// Copied bytewise because the position need not be aligned for a float.
float GetF32(const std::uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// A colour component of 0..1 as a byte; NaN and values outside give 0 or 255.
std::uint8_t ComponentByte(float c) { return SaturatingInt<std::uint8_t>(c * 255); }

constexpr std::uint32_t kSceneColours = 256;
constexpr std::uint32_t kPaletteBytes = kSceneColours * 3;

}  // namespace

// The input must hold 67 bytes, or 69 in the layout with flags. The size only selects the layout
// and is not a bound for the reads.
void ConvertOldNode(const std::uint8_t* in, std::uint32_t size, node& out) {
  out = node{};
  CopyText(out.name, sizeof out.name, in, 22);
  out.kind = in[22];
  out.parent = Get16(in + 23);
  out.nextSibling = Get16(in + 25);
  out.firstChild = Get16(in + 27);
  out.link = Get16(in + 29);
  std::memcpy(&out.centre, in + 31, 16);
  std::memcpy(&out.pivot, in + 47, 12);
  std::memcpy(&out.depthKey, in + 59, 4);
  out.keyEntry = Get16(in + 65);
  out.hideEntry = kNoIndex;
  out.flags = nodeflag::cullTest;
  // Only this layout stores flags and a hide entry. The box test bit is masked out of the stored
  // flags and the cull test is set in either layout.
  if (size == kOldNodeWithFlagsSize) {
    out.flags = (in[63] & ~nodeflag::boxTest) | nodeflag::cullTest;
    out.hideEntry = Get16(in + 67);
  }
}

void ConvertOldCamera(const std::uint8_t* in, std::uint32_t size, camera& out) {
  out = camera{};
  CopyText(out.name, sizeof out.name, in, 11);
  std::memcpy(&out.eyePosition, in + 11, 12);
  std::memcpy(&out.eyeAhead, in + 23, 12);
  std::memcpy(&out.roll, in + 35, 4);
  std::memcpy(&out.fov, in + 39, 4);
  out.node = Get16(in + 43);
  out.target = Get16(in + 45);
  out.flags = 0;
  if (size == kOldCameraWithClipsSize) {
    // The 16 bytes cover the four values set singly in the other branch, so these fields must stay
    // next to each other in camera.
    std::memcpy(&out.nearClip, in + 47, 16);
  } else {
    out.nearClip = 1.0f;
    out.farClip = 0;
    out.fogNear = 1.0f;
    out.fogFar = 10000.0f;
  }
}

void ConvertOldLight(const std::uint8_t* in, std::uint32_t size, light& out) {
  out = light{};
  // The older light shares its leading bytes with the current one. The assignments below come
  // after the copy so that they win over whatever it brought in.
  std::memcpy(&out, in, std::min(size, kOldLightKeptBytes));
  out.name[sizeof out.name - 1] = 0;
  out.flags |= lightflag::on;
  out.target = -1;
  out.colour = {255, 255, 255};
}

void MapOldEnvironment(const std::uint8_t* body, std::uint32_t size, CDskEnv& env) {
  // The zeroed buffer makes every field beyond the end of a short body read as 0, and a longer
  // body is cut.
  std::uint8_t in[kOldEnvironmentMax] = {};
  std::memcpy(in, body, std::min(size, kOldEnvironmentMax));
  env.value2 = GetI32(in + 0);
  env.value3 = GetI32(in + 4);
  env.value4 = GetI32(in + 8);
  env.fogOn = GetI32(in + 12);
  env.value6 = GetI32(in + 16);
  env.ambientBoost = GetF32(in + 28);
  env.frameTime = GetF32(in + 36);
  env.value31 = GetI32(in + 40);
  env.value32 = GetF32(in + 48);
  env.value7 = GetI32(in + 52);
  // Set when the stored frame time has any bit set.
  env.rateCheck = Get32(in + 36) != 0 ? 1 : 0;
}

int RepairFog(CDskTbl& table) {
  const CDskEntry* old = table.Entry(table.fogEntry);
  const bool present = table.Exists(table.fogEntry) && (old->type & 0xFF) == kEntryFog;
  // A current record is left alone, which makes a second call harmless. A fog entry of neither
  // known size is refused.
  if (present && old->bytes == sizeof(fog)) return 1;
  if (present && old->bytes != kOldFogSize) return 0;
  // Copied out before SetEntry replaces the block. Without a fog entry the zeros give black fog
  // that is switched off.
  std::uint8_t older[kOldFogSize] = {};
  if (present) std::memcpy(older, old->data, kOldFogSize);

  // Used when the table has no ambient entry large enough for a colour.
  color ambient{30, 30, 30};
  if (table.Exists(table.ambientEntry) && table.Entry(table.ambientEntry)->bytes >= sizeof(color))
    std::memcpy(&ambient, table.Entry(table.ambientEntry)->data, sizeof ambient);

  // The slot's index is reused unless it names an entry of another kind.
  const bool reuse = table.fogEntry < table.count && (!table.Exists(table.fogEntry) || present);
  // Keeping the index leaves the slot valid; only the other branch has to store a new number.
  if (reuse) {
    if (!table.SetEntry(table.fogEntry, 1, sizeof(fog), kEntryFog)) return 0;
  } else {
    const std::uint16_t index = table.Add(1, sizeof(fog), kEntryFog);
    if (index == kNoIndex) return 0;
    table.fogEntry = index;
  }
  fog& f = table.Records<fog>(table.fogEntry)[0];
  f.enabled = 1;
  f.oldValue1 = Get32(older + 4);
  f.oldValue2 = Get32(older + 8);
  f.colour = {ComponentByte(GetF32(older + 12)), ComponentByte(GetF32(older + 16)), ComponentByte(GetF32(older + 20))};
  f.ambient = ambient;
  // The old on switch moves to the environment, and only the value 1 counts as on; the record
  // itself is always enabled.
  table.env.fogOn = Get32(older) == 1 ? 1 : 0;
  return 1;
}

void ApplyAmbientBoost(CDskTbl& table) {
  const float stored = table.env.ambientBoost;
  // Cleared at once, so that a repeated call adds nothing more.
  table.env.ambientBoost = 0;
  const auto fogs = table.Records<fog>(table.fogEntry);
  if (fogs.empty()) return;
  // Moves each ambient component towards 255 by this share: 0.5 takes 30 to 142, as 0.5 * 225 + 30
  // is 142.5 and the fraction is dropped.
  const double boost = stored > 0 ? std::min(double(stored), 1.0) : 0.0;  // NaN gives 0
  for (std::uint8_t* c : {&fogs[0].ambient.r, &fogs[0].ambient.g, &fogs[0].ambient.b})
    *c = std::uint8_t(boost * (255 - *c) + *c);
}

// Searches places 245 down to 10 of the shifted palette, reading each colour ten places higher
// where it still lies. Only places of the given parity count: 1 for odd, 0 for even. The palette
// must hold 256 colours, as place 245 reads colour 255.
std::uint8_t NearestOldPaletteIndex(const std::uint8_t* palette, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                    int parity) {
  int best = -1;
  int result = 246;
  for (int l = 245; l >= 10; --l) {
    if ((l & 1) != parity) continue;
    const std::uint8_t* c = palette + (l + 10) * 3;
    const int d = (c[0] - r) * (c[0] - r) + (c[1] - g) * (c[1] - g) + (c[2] - b) * (c[2] - b);
    // Equal distances go to the lower place, because the search runs downwards.
    if (best < 0 || d <= best) {
      best = d;
      result = l;
    }
    // A squared distance of 8 or less is close enough to end the search.
    if (best <= 8) break;
  }
  return std::uint8_t(result);
}

namespace {

// Offsets into a 707-byte older material.
namespace oldmtl {
constexpr std::size_t name = 0, nameBytes = 17;
constexpr std::size_t entryA = 17, entryB = 25;
constexpr std::size_t kind = 31, key = 32;
constexpr std::size_t width16 = 33, height16 = 35, width32 = 37, height32 = 41;
constexpr std::size_t frames = 45, framePeriod = 47, pixelTotal = 49;
constexpr std::size_t self = 57, ambient = 61, diffuse = 64;
// The text field ends where the palette number begins.
constexpr std::size_t text = 67, textBytes = 683 - 67;
constexpr std::size_t palette = 683, map = 687;
}  // namespace oldmtl

// Whether an older entry number names an existing entry that a material may own: never
// the material entry itself nor the scene palette, which the conversion still reads.
bool Names(const CDskTbl& table, std::int32_t entry) {
  return entry >= 0 && entry < kNoIndex && table.Exists(std::uint16_t(entry)) && entry != table.materialEntry &&
         entry != table.paletteEntry;
}

// The field is set to kNoIndex whether or not something was freed, so this record cannot free the
// same entry again.
void FreeNamed(CDskTbl& table, std::uint8_t* m, std::size_t at) {
  if (Names(table, GetI32(m + at))) table.FreeEntry(std::uint16_t(GetI32(m + at)));
  Put32(m + at, kNoIndex);
}

// The search is case-sensitive and stays within the field even if the text has no NUL.
bool IsSkyName(const std::uint8_t* text) {
  const std::string_view t(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), oldmtl::textBytes));
  return t.find("_SKY") != std::string_view::npos || t.find("SKY_") != std::string_view::npos;
}

// The background picture at width x 480: nearest-neighbour scaled, and for sky pictures
// with its lower half stored first.
void RescaleBackground(CDskTbl& table, CMtl& m, bool sky) {
  constexpr std::int32_t kHeight = 480;
  const CDskEntry* e = table.Entry(m.pixelEntry);
  const std::uint64_t need = std::uint64_t(m.width) * m.height;
  // A picture that is empty or larger than its entry is left as it is.
  if (!table.Exists(m.pixelEntry) || m.width == 0 || m.height == 0 || e->bytes < need) return;
  std::vector<std::uint8_t> scaled(std::size_t(m.width) * kHeight);
  ScaleNearest8(scaled.data(), static_cast<const std::uint8_t*>(e->data), m.width, kHeight, m.width, m.height, -1, -1);
  if (sky) {
    const std::size_t half = std::size_t(m.width) * (kHeight / 2);
    // Rows 240 to 479 come first afterwards, followed by rows 0 to 239.
    std::rotate(scaled.begin(), scaled.begin() + std::ptrdiff_t(half), scaled.end());
  }
  const std::uint16_t index = m.pixelEntry;
  const std::uint16_t type = e->type;
  // The scaled copy is complete before the old block is replaced. If that fails, the height stays
  // unchanged and goes on matching the old pixels.
  if (!table.SetEntry(index, 1, std::uint32_t(scaled.size()), type)) return;
  std::memcpy(table.Entry(index)->data, scaled.data(), scaled.size());
  m.height = kHeight;
}

}  // namespace

// Returns 1 also when there is nothing to convert or no usable scene palette, and 0 when the table
// cannot take a new entry. The old records are edited in place first, then read to build the new
// ones.
int ConvertOldMaterials(CDskTbl& table) {
  const std::uint16_t oldEntry = table.materialEntry;
  if (!table.Exists(oldEntry) || (table.Entry(oldEntry)->type & 0xFF) != kEntryOldMaterials) return 1;
  // A count larger than the data is cut to the records that fit.
  const std::uint32_t n = std::min(std::uint32_t(table.Entry(oldEntry)->count), table.Entry(oldEntry)->bytes / kOldMaterialSize);
  if (n == 0) return 1;
  auto* base = static_cast<std::uint8_t*>(table.Entry(oldEntry)->data);
  auto at = [&](std::uint32_t i) { return base + std::size_t(i) * kOldMaterialSize; };
  // The last material is the background, which keeps its stored size and follows its own rules
  // below.
  const std::uint32_t last = n - 1;

  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t* m = at(i);
    // An odd kind has a fixed size of 256 x 256, and kind 2 is a strip of 1 x 256.
    if (i != last && (m[oldmtl::kind] & 1)) {
      Put32(m + oldmtl::width32, 256);
      Put32(m + oldmtl::height32, 256);
    }
    if (i != last && m[oldmtl::kind] == 2) {
      Put32(m + oldmtl::width32, 1);
      Put32(m + oldmtl::height32, 256);
    }
    Put16(m + oldmtl::width16, std::uint16_t(Get32(m + oldmtl::width32)));
    Put16(m + oldmtl::height16, std::uint16_t(Get32(m + oldmtl::height32)));
    Put32(m + oldmtl::pixelTotal, Get32(m + oldmtl::width32) * Get32(m + oldmtl::height32));
    Put16(m + oldmtl::frames, 1);
    // When both entries exist, A stays as the picture and B goes together with its palette and
    // map.
    if (Names(table, GetI32(m + oldmtl::entryA)) && Names(table, GetI32(m + oldmtl::entryB))) {
      FreeNamed(table, m, oldmtl::entryB);
      FreeNamed(table, m, oldmtl::palette);
      FreeNamed(table, m, oldmtl::map);
    }
  }
  // A separate pass, because a later material may have freed an entry that an earlier one still
  // names. Such numbers become kNoIndex here.
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t* m = at(i);
    const std::uint64_t area = std::uint64_t(Get32(m + oldmtl::width32)) * Get32(m + oldmtl::height32);
    if (area != 0) Put16(m + oldmtl::frames, std::uint16_t(Get32(m + oldmtl::pixelTotal) / area));
    if (Get16(m + oldmtl::frames) == 0) Put16(m + oldmtl::frames, 1);
    for (std::size_t field : {oldmtl::entryA, oldmtl::entryB, oldmtl::palette, oldmtl::map})
      if (!Names(table, GetI32(m + field))) Put32(m + field, kNoIndex);
  }

  // The scene palette must be an entry of its own: the old material entry is freed below.
  if (table.paletteEntry == oldEntry || !table.Exists(table.paletteEntry) ||
      table.Entry(table.paletteEntry)->bytes < kPaletteBytes)
    return 1;
  // The new records get an entry of their own since the old ones are read until the end of the
  // loop.
  const std::uint16_t newEntry = table.Add(n, sizeof(CMtl), kEntryMaterials);
  if (newEntry == kNoIndex) return 0;
  auto* scenePalette = static_cast<std::uint8_t*>(table.Entry(table.paletteEntry)->data);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* old = at(i);
    const bool background = i == last;
    CMtl out{};
    out.frames = 1;
    out.framePeriod = 50;
    out.bitsPerPixel = 8;
    out.specular = out.diffuse = {255, 255, 255};
    out.pixelEntry = out.mapEntry = out.extraEntry = kNoIndex;
    out.paletteEntry = -1;
    CopyText(out.name, sizeof out.name, old + oldmtl::name, oldmtl::nameBytes);
    const std::int32_t a = GetI32(old + oldmtl::entryA), b = GetI32(old + oldmtl::entryB);
    const bool bValid = Names(table, b);
    if (bValid && Names(table, a)) table.FreeEntry(std::uint16_t(a));
    // B is preferred when it exists, and only then do its palette, map and 32-bit size apply.
    out.pixelEntry = std::uint16_t(bValid ? b : a);
    if (bValid) {
      out.paletteEntry = std::int16_t(GetI32(old + oldmtl::palette));
      out.extraEntry = std::uint16_t(GetI32(old + oldmtl::map));
      out.width = std::uint16_t(Get32(old + oldmtl::width32));
      out.height = std::uint16_t(Get32(old + oldmtl::height32));
    } else {
      out.width = Get16(old + oldmtl::width16);
      out.height = Get16(old + oldmtl::height16);
    }
    out.frames = Get16(old + oldmtl::frames);
    out.framePeriod = Get16(old + oldmtl::framePeriod);
    // Scales by four and keeps one byte: 63 becomes 252.
    out.self = std::uint8_t(old[oldmtl::self] * 4);
    std::memcpy(&out.ambient, old + oldmtl::ambient, 3);
    std::memcpy(&out.diffuse, old + oldmtl::diffuse, 3);
    const bool keyed = old[oldmtl::key] & 1;
    out.flags = 2 | (background ? mtlflag::background : 0) | (keyed ? mtlflag::alpha : 0) |
                ((old[oldmtl::kind] & 1) ? mtlflag::textured : 0);

    // Starts as the identity, so index j stands for colour j unless an older map replaces it.
    std::uint8_t map[256];
    for (int j = 0; j < 256; ++j) map[j] = std::uint8_t(j);
    const std::int32_t oldPalette = GetI32(old + oldmtl::palette);
    // The older map follows the 768 palette bytes; an entry too short for it keeps the identity.
    if (bValid && Names(table, oldPalette) && table.Entry(std::uint16_t(oldPalette))->bytes >= kPaletteBytes + 256)
      std::memcpy(map, static_cast<const std::uint8_t*>(table.Entry(std::uint16_t(oldPalette))->data) + kPaletteBytes, 256);
    // A keyed texture keeps its first map place untouched, since index 0 marks its transparent
    // pixels.
    for (int j = keyed ? 1 : 0; j < 256; ++j) {
      const std::uint8_t v = map[j];
      // Colours 0 to 19 have no place in the shifted range and are matched to the nearest one
      // there, odd for ordinary materials and even for the background. The others move with the
      // palette: 20 becomes 10 and 255 becomes 245.
      if (v < 20) {
        const std::uint8_t* c = scenePalette + v * 3;
        map[j] = NearestOldPaletteIndex(scenePalette, c[0], c[1], c[2], background ? 0 : 1);
      } else {
        map[j] = std::uint8_t(v - 10);
      }
    }
    if (background) {
      // Clearing the lowest bit makes every background index even, so 245 becomes 244.
      for (std::uint8_t& v : map) v &= 0xFE;
      const std::uint8_t kind = old[oldmtl::kind];
      // Kind 0 is a background without a picture. For kind 3, a sky is always rescaled, other
      // pictures only when lower than 480 rows.
      if (kind == 0) {
        if (table.Exists(out.pixelEntry)) table.FreeEntry(out.pixelEntry);
        out.pixelEntry = kNoIndex;
      } else if (kind == 3) {
        const bool sky = IsSkyName(old + oldmtl::text);
        if (sky || out.height < 480) RescaleBackground(table, out, sky);
      }
    }
    const std::uint16_t mapIndex = table.Add(1, 256, kEntryColourMap);
    if (mapIndex == kNoIndex) return 0;
    std::memcpy(table.Entry(mapIndex)->data, map, 256);
    out.mapEntry = mapIndex;
    // Table growth may move the descriptors but never the data blocks.
    scenePalette = static_cast<std::uint8_t*>(table.Entry(table.paletteEntry)->data);
    std::memcpy(static_cast<CMtl*>(table.Entry(newEntry)->data) + i, &out, sizeof out);
  }
  // Freed only now, because every pass of the loop reads its older record from this block.
  table.FreeEntry(oldEntry);
  table.materialEntry = newEntry;
  // Colours 20 to 255 move to places 10 to 245, matching the maps built above. The ranges overlap,
  // hence memmove, and the loop must be finished because its colour search reads the unshifted
  // places.
  std::memmove(scenePalette + 10 * 3, scenePalette + 20 * 3, (245 - 10 + 1) * 3);
  return 1;
}
