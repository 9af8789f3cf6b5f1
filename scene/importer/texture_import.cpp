// Material textures at the end of an import: each textured material's image is found
// beside the scene, oriented and stored in the table with its colour key or alpha mask;
// every untextured material gets a shade ramp.
#include "scene/importer/texture_import.h"

#include <cstring>
#include <limits>
#include <span>

#include "base/trace.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"
#include "platform/heap.h"
#include "platform/path_names.h"
#include "scene/importer/file_name_case.h"
#include "scene/importer/imp_vxq_texture_path.h"
#include "scene/importer/texture_pixels.h"
#include "scene/table/doc_paths.h"

namespace {

constexpr char kDefaultExtension[] = ".JPG";
constexpr char kMaskExtension[] = ".gif";
constexpr char kBackgroundName[] = "BGND";
constexpr std::uint32_t kMaxSide = std::numeric_limits<std::uint16_t>::max();

// An image whose pixel and palette blocks CImageBuf::ConvertFrom allocated: without a
// codec nobody else frees them.
struct ConvertedImage {
  CImageBuf image;
  ~ConvertedImage() {
    HeapFree(image.pixels);
    HeapFree(image.palette);
    image.pixels = image.palette = nullptr;
  }
};

void ClearTextured(CMtl& material) { material.flags &= ~mtlflag::textured; }

std::string DocFolder() {
  std::string folder = g_docFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The part of a path up to and including its last '/'.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Loads the texture named by `path`: beside the scene when the path names no folder,
// then in the folder above; inside the scene's folder otherwise. `foundIn` receives the
// folder the image came from.
bool LoadTexture(const std::string& path, CImageBuf& image, std::string& foundIn) {
  const PathNameParts parts = SplitPathName(path);
  const std::string fileName =
      std::string(parts.name) + (parts.extension.empty() ? kDefaultExtension : std::string(parts.extension));
  const std::string docFolder = IsRootedPath(path) ? std::string() : DocFolder();
  std::string file = IsRootedPath(path) ? FindFileIgnoringCase(std::string(parts.folder), fileName)
                                        : FindFileIgnoringCase(docFolder, std::string(parts.folder) + fileName);
  if (image.LoadFromFile(file.c_str())) {
    foundIn = FolderOf(file);
    return true;
  }
  if (!parts.folder.empty() || docFolder.empty()) return false;
  const std::string docPath = docFolder.substr(0, docFolder.size() - 1);
  const std::string parent(SplitPathName(docPath).folder);
  if (parent.empty()) return false;
  file = FindFileIgnoringCase(parent, fileName);
  if (!image.LoadFromFile(file.c_str())) return false;
  foundIn = FolderOf(file);
  return true;
}

// The mask `folder`/name.gif as one grey byte per pixel of a width x height image, or
// false when there is none.
bool LoadAlphaMask(const std::string& folder, std::string_view name, std::int32_t width, std::int32_t height,
                   ConvertedImage& mask) {
  CImageBuf file;
  if (!file.LoadFromFile(FindFileIgnoringCase(folder, std::string(name) + kMaskExtension).c_str())) return false;
  // A paletted mask is read through its palette: the grey level, not the index, is alpha.
  ConvertedImage rgb;
  const CImageBuf* source = &file;
  if (file.bytesPerPixel == 1 && file.palette) {
    rgb.image.bytesPerPixel = 3;
    if (!CImageBuf::ConvertFrom(&rgb.image, &file, 0)) return false;
    source = &rgb.image;
  }
  mask.image.width = width;
  mask.image.height = height;
  mask.image.bytesPerPixel = 1;
  return CImageBuf::ConvertFrom(&mask.image, source, CImageBuf::kConvertBoxAverage) != 0;
}

// Makes the loaded image's pixel block (size bytes, owned by its codec) a new pixel
// entry of the table, which frees it from then on. kNoIndex, with the image unchanged,
// when the block is not the codec's or not of that size.
std::uint16_t AdoptPixels(CDskTbl& table, CImageBuf& loaded, std::uint64_t size) {
  CImgCodec* codec = loaded.codec;
  if (!codec || !(codec->Flags() & CImgCodec::kOwnsPixels) || HeapBlockSize(loaded.pixels) != size) return kNoIndex;
  CDskEntry entry{};
  entry.count = 1;
  entry.bytes = static_cast<std::uint32_t>(size);
  entry.type = kEntryPixels;
  entry.data = loaded.pixels;
  const std::uint16_t index = table.count;
  if (index == kNoIndex || !table.SetDescriptor(index, entry)) return kNoIndex;
  codec->SetFlags(codec->Flags() & ~CImgCodec::kOwnsPixels);
  return index;
}

// Loads, orients and stores the texture of one textured material. False when it cannot
// be had (the caller then leaves the material untextured).
bool ImportTexture(CDskTbl& table, CMtl& material, const std::string& path) {
  CImageBuf loaded;
  std::string foundIn;
  if (!LoadTexture(path, loaded, foundIn)) return false;

  // 2- and 4-byte images are taken as R, G, B; a 1-byte image without palette as grey.
  ConvertedImage rgb;
  const CImageBuf* image = &loaded;
  if (loaded.bytesPerPixel == 2 || loaded.bytesPerPixel == 4) {
    rgb.image.bytesPerPixel = 3;
    if (!CImageBuf::ConvertFrom(&rgb.image, &loaded, 0)) return false;
    image = &rgb.image;
  }
  std::uint8_t greyRamp[CImageBuf::kPaletteBytes];
  for (std::size_t i = 0; i < sizeof greyRamp; ++i) greyRamp[i] = static_cast<std::uint8_t>(i / 3);
  const std::uint8_t* palette = image->palette ? image->palette : greyRamp;
  const std::int32_t width = image->width, height = image->height;
  if (width <= 0 || height <= 0 || !image->pixels) return false;

  const bool keyed = (material.flags & mtlflag::alpha) != 0;
  const bool paletted = image->bytesPerPixel == 1;
  ConvertedImage mask;
  const bool masked = keyed && !paletted && LoadAlphaMask(foundIn, SplitPathName(path).name, width, height, mask);
  const std::int32_t bytes = paletted && keyed ? 1 : masked ? 4 : 3;

  const int turns = bytes == 1 ? 0 : static_cast<int>((material.flags >> mtlflag::rotationShift) & 3u);
  const std::uint32_t w = turns % 2 ? height : width, h = turns % 2 ? width : height;
  const std::uint64_t size = std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(bytes);
  if (w > kMaxSide || h > kMaxSide || size > std::numeric_limits<std::uint32_t>::max()) return false;
  // Unturned R, G, B pixels are already what the entry holds: the loaded block is taken over.
  const bool asLoaded = bytes == 3 && turns == 0 && !keyed && image == &loaded && loaded.bytesPerPixel == 3;
  std::uint16_t pixelEntry = asLoaded ? AdoptPixels(table, loaded, size) : kNoIndex;
  const bool adopted = pixelEntry != kNoIndex;
  if (!adopted) pixelEntry = table.Add(1, static_cast<std::uint32_t>(size), kEntryPixels);
  if (pixelEntry == kNoIndex) return false;
  material.pixelEntry = pixelEntry;
  material.bitsPerPixel = static_cast<std::uint8_t>(bytes * 8);
  std::uint8_t* out = static_cast<std::uint8_t*>(table.Entry(pixelEntry)->data);

  if (!adopted && bytes == 1) {
    std::memcpy(out, image->pixels, size);
  } else if (!adopted) {
    CopyOriented({width, height, paletted ? 1 : 3, image->pixels, palette, masked ? mask.image.pixels : nullptr},
                 turns, bytes, out);
  }
  material.width = static_cast<std::uint16_t>(w);
  material.height = static_cast<std::uint16_t>(h);
  if (material.frames > 1) material.height = static_cast<std::uint16_t>(material.height / material.frames);

  if (bytes == 1) {
    const std::uint16_t paletteEntry = table.Add(256, 3, kEntryPalette);
    if (paletteEntry != kNoIndex) {
      std::uint8_t* stored = static_cast<std::uint8_t*>(table.Entry(paletteEntry)->data);
      std::memcpy(stored, palette, CImageBuf::kPaletteBytes);
      material.paletteEntry = static_cast<std::int16_t>(paletteEntry);
      RekeyPalettedTexture({out, static_cast<std::size_t>(size)}, stored);
    }
  } else if (keyed && !masked) {
    ApplyColourKey({out, static_cast<std::size_t>(size)});
  }
  return true;
}

void BuildShadeRamp(CDskTbl& table, CMtl& material, const color& sceneAmbient) {
  material.width = 1;
  material.height = 256;
  material.bitsPerPixel = 8;
  material.pixelEntry = table.Add(1, 256, kEntryShadeRamp);
  const std::uint16_t paletteEntry = table.Add(256, 3, kEntryPalette);
  material.paletteEntry = static_cast<std::int16_t>(paletteEntry);
  if (material.pixelEntry == kNoIndex || paletteEntry == kNoIndex) return;
  FillShadeRamp(static_cast<std::uint8_t*>(table.Entry(material.pixelEntry)->data),
                static_cast<std::uint8_t*>(table.Entry(paletteEntry)->data), material, sceneAmbient);
}

}  // namespace

int ImportTextures(CDskTbl& table, const std::vector<std::string>* paths, std::int32_t first, std::int32_t last,
                   bool anyFolder) {
  const auto count = static_cast<std::int32_t>(table.Records<CMtl>(table.materialEntry).size());
  if (first < 0 || last > count) first = 0;
  if (last < 0 || last > count) last = count;
  // A scene without a fog record is lit by a black ambient colour.
  const std::span<const fog> fogs = table.Records<fog>(table.fogEntry);
  const color sceneAmbient = fogs.empty() ? color{0, 0, 0} : fogs[0].ambient;

  for (std::int32_t m = first; m < last; ++m) {
    // Adding entries never moves the material block, but fetch it afresh all the same.
    CMtl& material = table.Records<CMtl>(table.materialEntry)[m];
    if (!(material.flags & mtlflag::textured)) {
      BuildShadeRamp(table, material, sceneAmbient);
      continue;
    }
    if (!paths) continue;
    const std::string path = static_cast<std::size_t>(m) < paths->size() ? (*paths)[m] : std::string();
    if (path.empty()) {
      // No new map: a texture the material already holds (the background of a merge
      // base) stays.
      if (!table.Exists(material.pixelEntry)) ClearTextured(material);
      continue;
    }
    if (!anyFolder && !IsWithinSceneFolder(path)) {
      TraceMessage("ImportTextures: texture path refused %s\n", path.c_str());
      ClearTextured(material);
      continue;
    }
    if (!ImportTexture(table, material, path)) {
      TraceMessage("ImportTextures: cannot load texture %s\n", path.c_str());
      ClearTextured(material);
    }
  }

  const std::span<CMtl> materials = table.Records<CMtl>(table.materialEntry);
  if (!materials.empty()) {
    CMtl& background = materials.back();
    std::memset(background.name, 0, sizeof background.name);
    std::memcpy(background.name, kBackgroundName, sizeof kBackgroundName - 1);
    background.flags |= mtlflag::background;
  }
  return 1;
}
