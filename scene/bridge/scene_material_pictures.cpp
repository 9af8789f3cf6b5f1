// Texture pictures of the live edits: the first frame saved to a picture file, and
// pictures loaded by name into frames of the texture, cached by name.
#include <cstring>

#include "base/trace.h"
#include "imaging/image/image_buf.h"
#include "scene/bridge/material_pixels.h"
#include "scene/bridge/scene_bridge.h"
#include "vxq/bus_manager.h"

// Writes frame 0, whichever frame is being shown. The name is read before the texture test, and a
// material without a texture is left with neither a file nor a trace.
int IScene::SaveMaterial(std::uint16_t m) {
  CMtl& material = table->Records<CMtl>(table->materialEntry)[m];
  // The name as given: file names on this system are case-sensitive.
  const std::string file = manager->getString();
  if (!(material.flags & mtlflag::textured)) return 0;
  std::uint8_t* pixels = FramePixels(*table, material, 0);
  if (!pixels) {
    TraceMessage("IScene: MATERIAL '%s' has no pixels to save to '%s'\n", material.name, file.c_str());
    return 0;
  }
  // The picture borrows the pixels and palette by pointer instead of copying them, so nothing may
  // change the table until it has been saved.
  CImageBuf picture;
  picture.bytesPerPixel = material.bitsPerPixel / 8;
  picture.width = material.width;
  picture.height = material.height;
  picture.palette = MaterialPalette(*table, material);
  picture.pixels = pixels;
  if (!picture.SaveToFile(file.c_str())) TraceMessage("IScene: can't save MATERIAL '%s' to '%s'\n", material.name, file.c_str());
  // The pixels and the palette are the table's.
  picture.pixels = nullptr;
  picture.palette = nullptr;
  RedrawSceneView();
  return 0;
}

// Shows a picture in one of three ways: a name already cached selects its frame without loading
// the file, a matching 24-bit picture is appended as a frame, and any other picture replaces the
// texture. The last two then share the copy and the renderer update.
int IScene::MapPicture(std::uint16_t m) {
  if (!RendererValid()) return 0;
  const auto materials = table->Records<CMtl>(table->materialEntry);
  CMtl& material = materials[m];
  FrameCache& cache = frameCaches[m];
  // The name as given: the file is found by it, and only the cache compares without case.
  const std::string file = manager->getString();
  // A background material without a texture is accepted and becomes textured from here on, even if
  // loading the picture fails afterwards.
  if (!(material.flags & (mtlflag::textured | mtlflag::background))) return 0;
  material.flags |= mtlflag::textured;
  // The order matters: currentFrame is compared after a successful Lookup, and a frame number past
  // the texture's frames counts as a miss, so the file is loaded again.
  if (cache.caching != 0 && cache.Lookup(file) && cache.currentFrame < material.frames) {
    render->SetMaterialFrame(group, cache.currentFrame, m);
    return 0;
  }
  CImageBuf picture;
  if (!picture.LoadFromFile(file.c_str())) {
    TraceMessage("IScene: can't load picture '%s' for MATERIAL '%s'\n", file.c_str(), material.name);
    return 0;
  }
  const std::int32_t bytes = picture.bytesPerPixel;
  // The product needs 64 bits: 65535 x 65535 pixels of 4 bytes are 17179344900 bytes, more than an
  // entry size can hold. A negative side turns into a large number here, but the signed tests
  // below refuse it.
  const std::uint64_t size = std::uint64_t{static_cast<std::uint32_t>(picture.width)} *
                             static_cast<std::uint32_t>(picture.height) * static_cast<std::uint32_t>(bytes);
  if (bytes < 1 || bytes > 4 || picture.width < 1 || picture.height < 1 || picture.width > 0xFFFF ||
      picture.height > 0xFFFF || size > 0xFFFFFFFFu) {
    TraceMessage("IScene: picture '%s' does not fit a texture\n", file.c_str());
    return 0;
  }
  const auto frameSize = static_cast<std::uint32_t>(size);
  // Frames of one entry share size and depth, so a differing picture cannot be appended. The limit
  // on frames keeps the 16-bit count from wrapping to 0.
  const bool append = picture.width == material.width && picture.height == material.height && bytes == 3 &&
                      material.bitsPerPixel == 24 && cache.Count() != 0 && material.frames < 0xFFFF &&
                      table->Exists(material.pixelEntry) && IsPixelEntry(*table, material.pixelEntry);
  if (append) {
    // One frame more; the frames the entry holds stay, the new one starts black.
    if (!table->ResizeEntry(material.pixelEntry, material.frames + 1u, frameSize)) {
      TraceMessage("IScene: no memory for another frame of MATERIAL '%s'\n", material.name);
      return 0;
    }
    material.frames = static_cast<std::uint16_t>(material.frames + 1);
    // The new frame's index is the old count: with 3 frames before, the count becomes 4 and the
    // index is 3.
    const std::int32_t appended = material.frames - 1;
    if (cache.caching != 0)
      cache.Assign(file, appended);
    else
      cache.currentFrame = appended;
  } else {
    const bool reuse = IsPixelEntry(*table, material.pixelEntry);
    // An existing pixel entry is resized in place. If that fails the result is kNoIndex and no
    // second entry is tried; Add serves just a material that had no pixel entry.
    const std::uint16_t entry = reuse && table->SetEntry(material.pixelEntry, 1, frameSize, kEntryPixels)
                                    ? material.pixelEntry
                                    : reuse ? kNoIndex : table->Add(1, frameSize, kEntryPixels);
    if (entry == kNoIndex) {
      TraceMessage("IScene: no memory for picture '%s'\n", file.c_str());
      return 0;
    }
    // Size, depth and cache change only once the storage is there, so the early return above
    // leaves them as they were.
    cache.Reset();
    material.pixelEntry = entry;
    material.width = static_cast<std::uint16_t>(picture.width);
    material.height = static_cast<std::uint16_t>(picture.height);
    material.bitsPerPixel = static_cast<std::uint8_t>(8 * bytes);
    material.frames = 1;
    material.framePeriod = 0;
    material.flags = bytes == 4 ? (material.flags | mtlflag::alpha) : (material.flags & ~mtlflag::alpha);
    // Other depths are not remembered by name, in keeping with the append branch, which takes
    // 24-bit pictures alone.
    if (bytes == 3 && cache.caching != 0) cache.Add(file);
  }
  // An 8-bit picture needs a palette of 256 x 3 bytes. The record's field is a signed 16-bit
  // number in which 0 and below mean none, so an index above 0x7FFF cannot be stored.
  if (bytes == 1 && material.paletteEntry <= 0) {
    const std::uint16_t palette = table->Add(256, 3, kEntryPalette);
    if (palette != kNoIndex && palette <= 0x7FFF) material.paletteEntry = static_cast<std::int16_t>(palette);
  }
  std::uint8_t* palette = MaterialPalette(*table, material);
  if (palette && picture.palette) std::memcpy(palette, picture.palette, kMaterialPaletteBytes);
  // Fetched after the entries were added or resized, so the copy goes to the present storage. The
  // frame is the appended one or the single new one, and both hold frameSize bytes.
  std::uint8_t* frame = FramePixels(*table, material, cache.currentFrame);
  if (frame && picture.pixels) std::memcpy(frame, picture.pixels, frameSize);
  render->UpdateMaterial(group, materials.data(), m);
  render->SetMaterialFrame(group, cache.currentFrame, m);
  RedrawSceneView();
  return 0;
}
