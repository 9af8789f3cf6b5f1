#include "authoring/decoded_pictures.h"

#include <algorithm>
#include <cstring>

#include "base/trace.h"
#include "imaging/image/capped_rows.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/image/picture_rows.h"
#include "platform/path_names.h"
#include "vxq/entry_types.h"

namespace {

// The size a w x h picture is shown at: its larger side brought down to the texture side.
void TextureSize(int width, int height, int& textureWidth, int& textureHeight) {
  const int side = std::max(width, height);
  textureWidth = width, textureHeight = height;
  if (side <= kPreviewTextureSide) return;
  textureWidth = std::max(1, static_cast<int>(std::int64_t(width) * kPreviewTextureSide / side));
  textureHeight = std::max(1, static_cast<int>(std::int64_t(height) * kPreviewTextureSide / side));
}

// Pixels from the common heap turned by `turns` (the block itself when unturned).
std::unique_ptr<std::uint8_t, HeapBlockFree> Turned(std::uint8_t* pixels, int width, int height, int turns) {
  std::unique_ptr<std::uint8_t, HeapBlockFree> block(pixels);
  if (turns == 0 || !block) return block;
  std::unique_ptr<std::uint8_t, HeapBlockFree> turned(
      static_cast<std::uint8_t*>(HeapAllocUncleared(std::size_t(width) * height * 3)));
  if (turned) TurnFrame(block.get(), width, height, turns, turned.get());
  return turned;
}

// The rows of one R, G, B photo averaged into its frame and its texture at once. Any
// other layout is refused (it is loaded whole instead), and so is a picture the size cap
// would shrink: a frame made from the capped picture is what a whole load gives.
class FrameAndTexture : public CPictureRows {
 public:
  FrameAndTexture(int frameWidth, int frameHeight) : frameWidth_(frameWidth), frameHeight_(frameHeight) {}

  bool Begin(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel, bool indexed) override {
    std::int32_t cappedWidth = width, cappedHeight = height;
    if (bytesPerPixel != 3 || indexed || CappedImageSize(width, height, &cappedWidth, &cappedHeight)) return false;
    TextureSize(width, height, textureWidth, textureHeight);
    return frame.Begin(width, height, 3, false, frameWidth_, frameHeight_) &&
           texture.Begin(width, height, 3, false, textureWidth, textureHeight);
  }
  void Take(std::int32_t row, const std::uint8_t* pixels) override {
    frame.Take(row, pixels);
    texture.Take(row, pixels);
  }

  CappedRows frame, texture;
  int textureWidth = 0, textureHeight = 0;

 private:
  int frameWidth_, frameHeight_;
};

// The frame and texture from the photo loaded whole: the frame exactly as an export
// scales a loaded picture.
bool DecodeWhole(DecodedPicture& picture, int unturnedWidth, int unturnedHeight) {
  CImageBuf source;
  if (!source.LoadFromFile(picture.path.c_str())) return false;
  CImageBuf frame;
  frame.width = unturnedWidth;
  frame.height = unturnedHeight;
  frame.bytesPerPixel = 3;
  if (!CImageBuf::ConvertFrom(&frame, &source, CImageBuf::kConvertBoxAverage)) return false;
  const std::unique_ptr<std::uint8_t, HeapBlockFree> framePixels(frame.pixels);
  frame.pixels = nullptr;
  CImageBuf texture;
  TextureSize(source.width, source.height, texture.width, texture.height);
  texture.bytesPerPixel = 3;
  if (!CImageBuf::ConvertFrom(&texture, &source, CImageBuf::kConvertBoxAverage)) return false;
  picture.textureWidth = texture.width;
  picture.textureHeight = texture.height;
  picture.texture = Turned(texture.pixels, texture.width, texture.height, picture.turns);
  texture.pixels = nullptr;
  picture.frame.resize(std::size_t(unturnedWidth) * unturnedHeight * 3);
  if (picture.turns == 0) std::memcpy(picture.frame.data(), framePixels.get(), picture.frame.size());
  else TurnFrame(framePixels.get(), unturnedWidth, unturnedHeight, picture.turns, picture.frame.data());
  return true;
}

void Decode(DecodedPicture& picture, int frameWidth, int frameHeight) {
  const bool sideways = picture.turns % 2 != 0;
  const int unturnedWidth = sideways ? frameHeight : frameWidth, unturnedHeight = sideways ? frameWidth : frameHeight;
  picture.frameWidth = frameWidth;
  picture.frameHeight = frameHeight;
  FrameAndTexture rows(unturnedWidth, unturnedHeight);
  CImageBuf streamed;
  if (streamed.LoadRowsFromFile(picture.path.c_str(), rows)) {
    const std::unique_ptr<std::uint8_t, HeapBlockFree> frame(rows.frame.Finish());
    picture.frame.resize(std::size_t(frameWidth) * frameHeight * 3);
    if (picture.turns == 0) std::memcpy(picture.frame.data(), frame.get(), picture.frame.size());
    else TurnFrame(frame.get(), unturnedWidth, unturnedHeight, picture.turns, picture.frame.data());
    picture.textureWidth = rows.textureWidth;
    picture.textureHeight = rows.textureHeight;
    picture.texture = Turned(rows.texture.Finish(), rows.textureWidth, rows.textureHeight, picture.turns);
  } else if (!DecodeWhole(picture, unturnedWidth, unturnedHeight)) {
    TraceMessage("DecodeSeries: can't load %s\n", picture.path.c_str());
    picture.frame.clear();
    picture.texture.reset();
    return;
  }
  if (sideways) std::swap(picture.textureWidth, picture.textureHeight);
}

}  // namespace

void TurnFrame(const std::uint8_t* in, int width, int height, int turns, std::uint8_t* out) {
  const int outWidth = turns % 2 ? height : width, outHeight = turns % 2 ? width : height;
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      int row, column;
      switch (turns) {
        case 1: row = height - 1 - x; column = y; break;
        case 2: row = height - 1 - y; column = width - 1 - x; break;
        default: row = x; column = width - 1 - y; break;
      }
      std::memcpy(out + (std::size_t(y) * outWidth + x) * 3, in + (std::size_t(row) * width + column) * 3, 3);
    }
  }
}

std::vector<DecodedPicture> DecodeSeries(const ImageRecords& records, int turns, int frameWidth, int frameHeight) {
  std::vector<DecodedPicture> pictures(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    DecodedPicture& picture = pictures[k];
    picture.label = records[k].label;
    picture.path = records[k].path;
    picture.turns = turns;
    picture.width = records[k].width;
    picture.height = records[k].height;
    if (frameWidth > 0 && frameHeight > 0) Decode(picture, frameWidth, frameHeight);
  }
  return pictures;
}

bool InstallTexture(CDskTbl& table, CMtl& material, DecodedPicture& picture) {
  if (!picture.texture) return false;
  CDskEntry entry{};
  entry.count = 1;
  entry.bytes = static_cast<std::uint32_t>(std::size_t(picture.textureWidth) * picture.textureHeight * 3);
  entry.type = kEntryPixels;
  entry.data = picture.texture.get();
  const std::uint16_t index = table.count;
  if (index == kNoIndex || !table.SetDescriptor(index, entry)) return false;
  picture.texture.release();
  // The ramp the importer gave the material while it had no map.
  if (table.Exists(material.pixelEntry)) table.FreeEntry(material.pixelEntry);
  if (material.paletteEntry > 0 && table.Exists(static_cast<std::uint16_t>(material.paletteEntry))) {
    table.FreeEntry(static_cast<std::uint16_t>(material.paletteEntry));
  }
  material.pixelEntry = index;
  material.paletteEntry = -1;
  material.bitsPerPixel = 24;
  material.width = static_cast<std::uint16_t>(picture.textureWidth);
  material.height = static_cast<std::uint16_t>(picture.textureHeight);
  material.flags |= mtlflag::textured;
  const PathNameParts parts = SplitPathName(picture.path);
  std::memset(material.mapName, 0, sizeof material.mapName);
  std::memcpy(material.mapName, parts.name.data(), std::min(parts.name.size(), sizeof material.mapName));
  std::memset(material.mapExt, 0, sizeof material.mapExt);
  std::memcpy(material.mapExt, parts.extension.data(), std::min(parts.extension.size(), sizeof material.mapExt));
  return true;
}
