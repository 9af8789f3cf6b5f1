#include "authoring/decoded_pictures.h"

#include <algorithm>
#include <cstring>

#include "base/trace.h"
#include "imaging/image/capped_rows.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/image/picture_rows.h"
#include "imaging/image/scaled_box_rows.h"
#include "platform/path_names.h"
#include "vxq/entry_types.h"

namespace {

// The power-of-two block TextureRows averages a picture of that size over.
int TextureBlock(int width, int height, int side) {
  int block = 1;
  while (width / block > side || height / block > side) block *= 2;
  return block;
}

// The texture side of one photo of a series whose textures are held to `seriesSide`: a
// picture of a shape beyond 3:1 is held to the largest side only.
int TextureSideOf(const ImageRecord& record, int seriesSide) {
  const int longer = std::max(record.width, record.height), shorter = std::min(record.width, record.height);
  return longer >= 3 * shorter ? static_cast<int>(kLargestTextureSide) : seriesSide;
}

// The preview's texture: the photo averaged over square blocks whose side is the
// smallest power of two that brings both sides within the texture side (1: the photo
// as it is), rows and columns beyond the last whole block left out. Cheap enough to run
// beside the export frame's averaging while the photo is decoded.
class TextureRows {
 public:
  // False when memory is short.
  bool Begin(int sourceWidth, int sourceHeight, int side) {
    block_ = TextureBlock(sourceWidth, sourceHeight, side), shift_ = 0;
    while ((1 << shift_) < block_) ++shift_;
    width = std::max(1, sourceWidth / block_);
    height = std::max(1, sourceHeight / block_);
    // Every byte is written once its block of rows is complete.
    pixels.reset(static_cast<std::uint8_t*>(HeapAllocUncleared(std::size_t(width) * height * 3)));
    return pixels && TryResize(columnSums_, std::size_t(width) * block_ * 3);
  }
  void Take(int row, const std::uint8_t* source) {
    const int y = row >> shift_;
    if (y >= height) return;
    std::uint8_t* out = pixels.get() + std::size_t(y) * width * 3;
    if (block_ == 1) {
      std::memcpy(out, source, std::size_t(width) * 3);
      return;
    }
    // The rows of a block are added up column by column (a loop the compiler widens);
    // the columns are summed in blocks once the last row is in.
    std::uint32_t* sums = columnSums_.data();
    for (std::size_t i = 0; i < columnSums_.size(); ++i) sums[i] += source[i];
    if (((row + 1) & (block_ - 1)) != 0) return;
    const int bits = 2 * shift_;
    const std::uint32_t half = 1u << (bits - 1);
    for (int x = 0; x < width; ++x, out += 3) {
      std::uint32_t r = half, g = half, b = half;
      for (int i = 0; i < block_; ++i, sums += 3) r += sums[0], g += sums[1], b += sums[2];
      out[0] = static_cast<std::uint8_t>(r >> bits);
      out[1] = static_cast<std::uint8_t>(g >> bits);
      out[2] = static_cast<std::uint8_t>(b >> bits);
    }
    std::fill(columnSums_.begin(), columnSums_.end(), 0u);
  }

  int width = 0, height = 0;
  std::unique_ptr<std::uint8_t, HeapBlockFree> pixels;

 private:
  int block_ = 1, shift_ = 0;
  // Per source column of the whole blocks, the channels added over the block's rows.
  std::vector<std::uint32_t> columnSums_;
};

// Pixels from the common heap turned by `turns` (the block itself when unturned).
std::unique_ptr<std::uint8_t, HeapBlockFree> Turned(std::uint8_t* pixels, int width, int height, int turns) {
  std::unique_ptr<std::uint8_t, HeapBlockFree> block(pixels);
  if (turns == 0 || !block) return block;
  std::unique_ptr<std::uint8_t, HeapBlockFree> turned(
      static_cast<std::uint8_t*>(HeapAllocUncleared(std::size_t(width) * height * 3)));
  if (turned) TurnFrame(block.get(), width, height, turns, turned.get());
  return turned;
}

// The rows of one R, G, B photo averaged into its frame and (when kept) its texture at
// once. A JPEG photo is decoded at the smallest eighth of its size that is at least the
// frame and the texture the full-size photo would give, kept or not: the frame is then
// the same whether it was made with the texture or alone. Any other layout is
// refused (it is loaded whole instead), and so is a picture the size cap would shrink
// unless it is decoded scaled: a frame made from the capped picture is what a whole load
// gives.
class FrameAndTexture : public CPictureRows {
 public:
  FrameAndTexture(int frameWidth, int frameHeight, int textureSide, bool keepTexture)
      : frameWidth_(frameWidth), frameHeight_(frameHeight), textureSide_(textureSide), keepTexture_(keepTexture) {}

  void LeastSize(std::int32_t width, std::int32_t height, std::int32_t* leastWidth,
                 std::int32_t* leastHeight) override {
    fullWidth_ = width;
    fullHeight_ = height;
    *leastWidth = std::min(width, frameWidth_);
    *leastHeight = std::min(height, frameHeight_);
    if (textureSide_ > 0) {
      const int block = TextureBlock(width, height, textureSide_);
      *leastWidth = std::max(*leastWidth, std::max(1, width / block));
      *leastHeight = std::max(*leastHeight, std::max(1, height / block));
    }
  }
  bool Begin(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel, bool indexed) override {
    if (fullWidth_ == 0) fullWidth_ = width, fullHeight_ = height;
    scaled_ = width != fullWidth_ || height != fullHeight_;
    std::int32_t cappedWidth = width, cappedHeight = height;
    if (bytesPerPixel != 3 || indexed || (!scaled_ && CappedImageSize(width, height, &cappedWidth, &cappedHeight))) {
      return false;
    }
    const bool frameMade = scaled_ ? scaledFrame_.Begin(fullWidth_, fullHeight_, width, height, frameWidth_, frameHeight_)
                                   : frame_.Begin(width, height, 3, false, frameWidth_, frameHeight_);
    return frameMade && (!keepTexture_ || texture.Begin(width, height, textureSide_));
  }
  void Take(std::int32_t row, const std::uint8_t* pixels) override {
    if (scaled_) scaledFrame_.Take(row, pixels);
    else frame_.Take(row, pixels);
    if (keepTexture_) texture.Take(row, pixels);
  }
  // The frame's pixels into `out` (frameWidth x frameHeight x 3 bytes).
  void FinishFrame(std::uint8_t* out) {
    if (scaled_) {
      scaledFrame_.Finish(out);
      return;
    }
    const std::unique_ptr<std::uint8_t, HeapBlockFree> frame(frame_.Finish());
    std::memcpy(out, frame.get(), std::size_t(frameWidth_) * frameHeight_ * 3);
  }

  TextureRows texture;

 private:
  int frameWidth_, frameHeight_, textureSide_;
  bool keepTexture_;
  int fullWidth_ = 0, fullHeight_ = 0;
  bool scaled_ = false;
  CappedRows frame_;
  ScaledBoxRows scaledFrame_;
};

// The texture made from a whole picture, brought to R, G, B first.
bool TextureOfWhole(const CImageBuf& source, int side, TextureRows& texture) {
  CImageBuf rgb;
  rgb.bytesPerPixel = 3;
  if (!CImageBuf::ConvertFrom(&rgb, &source, 0)) return false;
  const std::unique_ptr<std::uint8_t, HeapBlockFree> owned(rgb.pixels == source.pixels ? nullptr : rgb.pixels);
  const bool made = texture.Begin(rgb.width, rgb.height, side);
  for (int y = 0; made && y < rgb.height; ++y) texture.Take(y, rgb.pixels + std::size_t(y) * rgb.width * 3);
  rgb.pixels = nullptr;
  return made;
}

// The frame (into `frame`) and, when `texture` is given, the texture from the photo loaded
// whole: the frame exactly as an export scales a loaded picture.
bool DecodeWhole(const std::string& path, int frameWidth, int frameHeight, std::uint8_t* frame, int textureSide,
                 TextureRows* texture) {
  CImageBuf source;
  if (!source.LoadFromFile(path.c_str())) return false;
  CImageBuf scaled;
  scaled.width = frameWidth;
  scaled.height = frameHeight;
  scaled.bytesPerPixel = 3;
  scaled.pixels = frame;
  const bool made = CImageBuf::ConvertFrom(&scaled, &source, CImageBuf::kConvertBoxAverage) != 0;
  scaled.pixels = nullptr;
  return made && (!texture || TextureOfWhole(source, textureSide, *texture));
}

// Decodes the photo at `path` once into its frame (frameWidth x frameHeight, turned by
// `turns`) and, when `texture` is given, its texture (unturned). False when it can't be
// read.
bool DecodePhoto(const std::string& path, int turns, int frameWidth, int frameHeight, int textureSide,
                 std::uint8_t* frame, TextureRows* texture) {
  const bool sideways = turns % 2 != 0;
  const int unturnedWidth = sideways ? frameHeight : frameWidth, unturnedHeight = sideways ? frameWidth : frameHeight;
  std::vector<std::uint8_t> unturned(turns != 0 ? std::size_t(frameWidth) * frameHeight * 3 : 0);
  std::uint8_t* target = turns != 0 ? unturned.data() : frame;
  FrameAndTexture rows(unturnedWidth, unturnedHeight, textureSide, texture != nullptr);
  CImageBuf streamed;
  if (streamed.LoadRowsFromFile(path.c_str(), rows)) {
    rows.FinishFrame(target);
    if (texture) *texture = std::move(rows.texture);
  } else if (!DecodeWhole(path, unturnedWidth, unturnedHeight, target, texture ? textureSide : 0, texture)) {
    return false;
  }
  if (turns != 0) TurnFrame(target, unturnedWidth, unturnedHeight, turns, frame);
  return true;
}

// Decodes the picture's frame into `slot` and its texture.
void Decode(DecodedPicture& picture, int frameWidth, int frameHeight, int textureSide, std::uint8_t* slot) {
  picture.frameWidth = frameWidth;
  picture.frameHeight = frameHeight;
  TextureRows texture;
  if (!DecodePhoto(picture.path, picture.turns, frameWidth, frameHeight, textureSide, slot, &texture)) {
    TraceMessage("DecodeSeries: can't load %s\n", picture.path.c_str());
    picture.texture.reset();
    return;
  }
  picture.frame = slot;
  picture.textureWidth = texture.width;
  picture.textureHeight = texture.height;
  picture.texture = Turned(texture.pixels.release(), texture.width, texture.height, picture.turns);
  if (picture.turns % 2 != 0) std::swap(picture.textureWidth, picture.textureHeight);
}

}  // namespace

bool DecodeFrame(const ImageRecord& record, const ImageRecords& series, int turns, int frameWidth, int frameHeight,
                 std::uint8_t* frame) {
  return DecodePhoto(record.path, turns, frameWidth, frameHeight, TextureSideOf(record, PreviewTextureSide(series)),
                     frame, nullptr);
}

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

int PreviewTextureSide(const ImageRecords& records) {
  return static_cast<int>(TextureSideWithinBudget(kRendererVideoMegabytes, [&](std::uint32_t budgetSide) {
    const int side = static_cast<int>(budgetSide);
    std::uint64_t bytes = 0;
    for (const ImageRecord& record : records) {
      bytes += std::uint64_t(std::min(record.width, side)) * std::min(record.height, side) * kTextureBytesPerTexel;
    }
    return bytes;
  }));
}

std::vector<DecodedPicture> DecodeSeries(const ImageRecords& records, int turns, int frameWidth, int frameHeight,
                                         std::vector<std::uint8_t>& frames) {
  const int textureSide = PreviewTextureSide(records);
  std::vector<DecodedPicture> pictures(records.size());
  const std::size_t frameBytes = std::size_t(std::max(frameWidth, 0)) * std::max(frameHeight, 0) * 3;
  if (!TryResize(frames, frameBytes * records.size())) frames.clear();
  for (std::size_t k = 0; k < records.size(); ++k) {
    DecodedPicture& picture = pictures[k];
    picture.label = records[k].label;
    picture.path = records[k].path;
    picture.turns = turns;
    picture.width = records[k].width;
    picture.height = records[k].height;
    if (frameBytes > 0 && !frames.empty()) {
      Decode(picture, frameWidth, frameHeight, TextureSideOf(records[k], textureSide), frames.data() + frameBytes * k);
    }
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
