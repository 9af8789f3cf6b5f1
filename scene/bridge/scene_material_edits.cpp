// The live edits of materials: frame cache, renderer refresh, transparency, the frame
// shown, and text drawn into a texture.
#include <algorithm>
#include <cstring>
#include <new>

#include "base/trace.h"
#include "scene/bridge/material_pixels.h"
#include "scene/bridge/payload_values.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/bridge/text_mask.h"
#include "vxq/bus_status.h"

namespace {

// The palette index nearest to the colour by the sum of squared differences; of equal
// distances the highest index.
std::uint8_t NearestIndex(const std::uint8_t* palette, int red, int green, int blue) {
  // Components from 0 to 255 give at most 3 * 255 * 255 = 195075, far below this start value, so
  // some entry is then taken. The caller passes raw integers, though: a component of 20000 is at
  // least 19745 from any entry, its square exceeds the start value, and index 0 is returned.
  std::int64_t best = 0x0FFFFFFF;
  std::uint8_t index = 0;
  for (int i = 0; i < 256; ++i) {
    const std::int64_t dr = palette[3 * i] - red, dg = palette[3 * i + 1] - green, db = palette[3 * i + 2] - blue;
    const std::int64_t distance = dr * dr + dg * dg + db * db;
    if (distance <= best) {
      best = distance;
      index = static_cast<std::uint8_t>(i);
    }
  }
  return index;
}

}  // namespace

// Keeps one cache per material record, made on first use. When the number of records changes, the
// whole array is dropped, and with it the remembered pictures and current frames. After a failed
// allocation the pointer stays null and the next call tries again. With no materials the result is
// null.
FrameCache* IScene::FrameCaches() {
  const auto count = static_cast<std::uint32_t>(table->Records<CMtl>(table->materialEntry).size());
  if (frameCacheCount != count) {
    frameCaches.reset();
    frameCacheCount = count;
  }
  if (!frameCaches && count > 0) frameCaches.reset(new (std::nothrow) FrameCache[count]);
  return frameCaches.get();
}

// Resolves the name to a record index once and hands that index to the property's branch, which
// reads its own payload from the manager. An unknown material is traced and answered with 0, its
// payload unread. TEXT, SAVE and MAP return on their own; the other properties end in the common
// redraw.
int IScene::EditMaterial(std::string_view section, std::string_view materialName, std::string_view property) {
  const auto materials = table->Records<CMtl>(table->materialEntry);
  const std::int32_t found = materialNames_.Find(std::span<const CMtl>(materials), materialName);
  if (found < 0) {
    TraceMessage("IScene: can't find MATERIAL '%.*s'\n", static_cast<int>(materialName.size()), materialName.data());
    return 0;
  }
  // DrawMaterialText and MapPicture index frameCaches without a test, so the array has to exist
  // before either is called.
  if (!FrameCaches()) return 0;
  const auto m = static_cast<std::uint16_t>(found);
  TraceMessage("IScene: %.*s.%.*s.%.*s\n", static_cast<int>(section.size()), section.data(),
               static_cast<int>(materialName.size()), materialName.data(), static_cast<int>(property.size()),
               property.data());
  CMtl& material = materials[m];
  FrameCache& cache = frameCaches[m];
  if (property == "CACHE") {
    cache.caching = manager->getInt();
  } else if (property == "UPDATE") {
    // UPDATE exists just for the renderer and reports an error without one. TRANSP and FRAME read
    // their value first and merely skip the renderer.
    if (!RendererValid()) return BUS_E_READ;
    render->UpdateMaterial(group, materials.data(), m);
    // The background is taken from the last material record. The size is at least 1 here because a
    // record was found, so the subtraction cannot wrap.
    render->SetBackground(group, static_cast<std::uint16_t>(materials.size() - 1));
  } else if (property == "TEXT") {
    return DrawMaterialText(m);
  } else if (property == "SAVE") {
    return SaveMaterial(m);
  } else if (property == "TRANSP") {
    material.transparency = manager->getByte();
    if (RendererValid()) render->UpdateMaterial(group, materials.data(), m);
  } else if (property == "FRAME") {
    const std::int32_t frame = manager->getInt();
    if (RendererValid()) render->SetMaterialFrame(group, frame, m);
  } else if (property == "MAP") {
    return MapPicture(m);
  }
  RedrawSceneView();
  return 0;
}

// Text goes into the cache's current frame. With keep at 0 the frame is cleared first and the
// texture becomes 24-bit; otherwise the text is laid over the pixels in their present depth.
int IScene::DrawMaterialText(std::uint16_t m) {
  const auto materials = table->Records<CMtl>(table->materialEntry);
  CMtl& material = materials[m];
  FrameCache& cache = frameCaches[m];
  // The payload has no field names, so the values must be read in this order: text, font, size, x,
  // y, red, green, blue, shadow, keep. An empty font or a size of 0 selects the default set below.
  const std::string text = manager->getString();
  std::string font = manager->getString();
  std::int32_t size = manager->getInt();
  const std::int32_t x = manager->getInt(), y = manager->getInt();
  const std::int32_t red = manager->getInt(), green = manager->getInt(), blue = manager->getInt();
  const std::int32_t shadow = manager->getInt(), keep = manager->getInt();
  if (font.empty()) font = "Arial";
  if (size == 0) size = 24;
  if (keep == 0) {
    cache.Reset();
    // A texture that is already 24-bit keeps its frames, and just the current one is cleared
    // further down. Any other depth is remade as one frame: 64 x 32 pixels need 6144 bytes.
    if (material.bitsPerPixel != 24) {
      // A single-frame 24-bit texture, its pixels made anew.
      material.bitsPerPixel = 24;
      material.frames = 1;
      material.framePeriod = 0;
      if (IsPixelEntry(*table, material.pixelEntry))
        table->SetEntry(material.pixelEntry, 1, std::uint32_t{material.width} * material.height * 3, kEntryPixels);
    }
  }
  const int width = material.width, height = material.height;
  const int bytes = material.bitsPerPixel / 8;
  // Depth and pointer are taken after the conversion, so both describe the remade entry.
  std::uint8_t* frame = FramePixels(*table, material, cache.currentFrame);
  if (!frame || (bytes != 1 && bytes != 3 && bytes != 4)) {
    TraceMessage("IScene: MATERIAL '%s' has no pixels for text in frame %d\n", material.name, cache.currentFrame);
    return 0;
  }
  const std::vector<std::uint8_t> mask = RenderTextMask(text.c_str(), font.c_str(), size, x, y, width, height);
  const std::uint8_t* palette = MaterialPalette(*table, material);
  const std::uint8_t index = bytes == 1 && palette ? NearestIndex(palette, red, green, blue) : 0;
  const std::uint8_t ink[3] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                               static_cast<std::uint8_t>(blue)};
  const std::uint8_t shade[3] = {8, 8, 8};
  // Writes pixel p in the depth of the texture. In an 8-bit texture the shadow is palette index 0,
  // whatever colour stands there.
  const auto paint = [&](std::size_t p, const std::uint8_t* rgb, std::uint8_t paletteIndex) {
    std::uint8_t* pixel = frame + p * static_cast<std::size_t>(bytes);
    if (bytes == 1)
      *pixel = paletteIndex;
    else
      std::memcpy(pixel, rgb, 3);  // a fourth byte (alpha) is kept
  };
  if (keep == 0) std::memset(frame, 0, static_cast<std::size_t>(width) * height * bytes);
  // The last row is never written; a shadow falls one row down and one column right.
  const std::size_t end = height > 0 ? static_cast<std::size_t>(height - 1) * width : 0;
  // The bound keeps the shadow inside the frame. At 4 x 3 pixels end is 8, so p stops at 6 and its
  // shadow lands on 6 + 4 + 1 = 11, the last pixel. Since p rises and a shadow falls ahead of it,
  // ink drawn later covers an earlier shadow.
  for (std::size_t p = 0; !mask.empty() && p + 1 < end; ++p) {
    if (!mask[p]) continue;
    paint(p, ink, index);
    if (shadow != 0) paint(p + width + 1, shade, 0);
  }
  if (render) {
    render->UpdateMaterial(group, materials.data(), m);
    render->SetMaterialFrame(group, cache.currentFrame, m);
  }
  RedrawSceneView();
  return 0;
}
