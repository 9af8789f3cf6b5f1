// The pictures of a saved object: every frame loaded, scaled by box averaging, turned,
// tone-corrected and stacked into one strip, with an optional alpha mask; written as
// JPEG, GIF, AVI or handed to the movie writer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/trace.h"
#include "authoring/frame_strip_jpeg.h"
#include "authoring/output_settings.h"
#include "authoring/object_movie.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/tone.h"
#include "authoring/vxq_main.h"
#include "imaging/data_file.h"
#include "imaging/image/img_codec.h"
#include "platform/heap.h"
#include "platform/replacing_file.h"
#include "vxq/bus_status.h"

namespace {

// Share of the border the key colour must cover for a mask to be made.
constexpr float kLeastKeyShare = 0.01f;

// A picture over pixels this code owns (a vector), written through the image library:
// `given` when it holds the picture's bytes, else zero bytes.
struct Picture {
  Picture(int width, int height, int bytesPerPixel, std::vector<std::uint8_t> given = {}) : pixels(std::move(given)) {
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(bytesPerPixel);
    if (pixels.size() != bytes) pixels.assign(bytes, 0);
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bytesPerPixel;
    image.pixels = pixels.data();
  }
  ~Picture() {
    image.Reset();
    image.pixels = nullptr;
    image.palette = nullptr;
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  std::vector<std::uint8_t> pixels;
  CImageBuf image;
};

// A view of rows of a strip as an image of its own (not owning them).
struct FrameView {
  FrameView(std::uint8_t* pixels, int width, int height, int bytesPerPixel) {
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bytesPerPixel;
    image.pixels = pixels;
  }
  ~FrameView() { image.pixels = nullptr; }
  FrameView(const FrameView&) = delete;
  FrameView& operator=(const FrameView&) = delete;
  CImageBuf image;
};

// The pixels the importer decoded for picture `k` (width x height): its material's
// texture in the attached table, which holds the picture file's R, G, B bytes as
// loaded, turned by the rotation. Used only where scaling them gives the very bytes of a
// new load: the whole picture, unturned, and with a colour somewhere (a grey file loads
// as one indexed byte, which scales without averaging).
bool PreviewPixels(std::size_t k, int width, int height, int turns, CImageBuf& view) {
  CDskTbl* table = g_vorlex.attachedTable;
  if (!table || turns != 0) return false;
  const auto materials = table->Records<CMtl>(table->materialEntry);
  if (k + 1 >= materials.size()) return false;  // the last material is the background
  const CMtl& material = materials[k];
  const std::size_t bytes = std::size_t(material.width) * material.height * 3;
  if (!(material.flags & mtlflag::textured) || material.bitsPerPixel != 24 || material.frames > 1 || bytes == 0 ||
      material.width != width || material.height != height ||
      !table->Exists(material.pixelEntry) || table->Entry(material.pixelEntry)->bytes != bytes) {
    return false;
  }
  const auto* pixels = static_cast<std::uint8_t*>(table->Entry(material.pixelEntry)->data);
  bool coloured = false;
  for (std::size_t i = 0; i < bytes && !coloured; i += 3) coloured = pixels[i] != pixels[i + 1] || pixels[i] != pixels[i + 2];
  if (!coloured) return false;
  view.width = material.width;
  view.height = material.height;
  view.bytesPerPixel = 3;
  view.pixels = const_cast<std::uint8_t*>(pixels);
  return true;
}

// Scales picture `k` by box averaging into `frame` (w x h, RGB), turned by the series'
// rotation: the frame made when the series was decoded if it was made for this size,
// else from the importer's pixels, else decoded from its file as the series decodes it.
// False when the picture cannot be read.
bool LoadFrame(std::size_t k, const ImageRecords& series, const DecodedPicture* decoded, int turns, CImageBuf& frame) {
  const ImageRecord& record = series[k];
  if (decoded && decoded->frameWidth == frame.width && decoded->frameHeight == frame.height && decoded->frame) {
    std::memcpy(frame.pixels, decoded->frame, std::size_t(frame.width) * frame.height * 3);
    return true;
  }
  FrameView preview(nullptr, 0, 0, 0);
  if (PreviewPixels(k, record.width, record.height, turns, preview.image)) {
    return CImageBuf::ConvertFrom(&frame, &preview.image, CImageBuf::kConvertBoxAverage) != 0;
  }
  return DecodeFrame(record, series, turns, frame.width, frame.height, frame.pixels);
}

// The mask of one frame: 0 near the key colour, rising to 255 away from it.
void MaskFrame(const CImageBuf& frame, color key, std::uint8_t* mask) {
  const std::size_t count = std::size_t(frame.width) * frame.height;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = frame.pixels + 3 * i;
    const int d = std::abs(p[0] - key.r) + std::abs(p[1] - key.g) + std::abs(p[2] - key.b);
    mask[i] = static_cast<std::uint8_t>(d < 16 ? 0 : d < 40 ? (d - 16) * 255 / 40 : 255);
  }
}

}  // namespace

bool CVXQmain::TakeDecodedFrames(int width, int height, int frames) {
  const std::size_t frameBytes = std::size_t(width) * height * 3;
  if (frames != static_cast<int>(images.size()) || decodedFrames.size() != frameBytes * frames) return false;
  for (int i = 0; i < frames; ++i) {
    const DecodedPicture* decoded = DecodedFor(images[i].label, images[i].path);
    if (!decoded || decoded->frame != decodedFrames.data() + frameBytes * i || decoded->frameWidth != width ||
        decoded->frameHeight != height) {
      return false;
    }
  }
  for (DecodedPicture& picture : decodedPictures) picture.frame = nullptr;
  return true;
}

int CVXQmain::ExportImages(const char* target, int alpha, int width, int height, int pageWidth, int pageHeight) {
  const int format = g_settings.saveFormat;
  if (format == 2 && pageWidth < width) return BUS_E_READ;
  if (width <= 0 || height <= 0 || images.empty()) return BUS_E_READ;
  const int frames = format == 2 && g_settings.alterFormat == 2 ? 1 : static_cast<int>(images.size());
  BuildToneTables(g_settings.autoBlend, g_settings.autoContrast, kToneBrightness, kToneContrast);

  const std::size_t frameBytes = std::size_t(width) * height * 3;
  if (std::uint64_t(frameBytes) * frames > MaxImageBytes()) return BUS_E_READ;
  const bool taken = TakeDecodedFrames(width, height, frames);
  Picture strip(width, height * frames, 3, taken ? std::move(decodedFrames) : std::vector<std::uint8_t>());
  if (taken) decodedFrames.clear();
  std::unique_ptr<Picture> mask = alpha ? std::make_unique<Picture>(width, height * frames, 1) : nullptr;
  int result = 0;
  for (int i = 0; i < frames; ++i) {
    FrameView frame(strip.pixels.data() + frameBytes * i, width, height, 3);
    const ImageRecord& record = images[i];
    if (!taken && !LoadFrame(static_cast<std::size_t>(i), images, DecodedFor(record.label, record.path),
                             g_vorlex.rotation, frame.image)) {
      TraceMessage("ExportImages: can't load %s\n", images[i].path.c_str());
      return BUS_E_READ;
    }
    ApplyTone(frame.image, g_settings.autoBlend, g_settings.autoContrast);
    if (mask) {
      float share = 0.0f;
      const color key = DominantBorderColour(frame.image, &share);
      if (share < kLeastKeyShare) {
        mask.reset();
        result = BUS_E_EMPTY;
      } else {
        MaskFrame(frame.image, key, mask->pixels.data() + std::size_t(width) * height * i);
      }
    }
  }

  g_vorlex.objectMaterialName = PathBaseName(target);
  g_vorlex.pageColour = DominantBorderColour(strip.image);
  const std::string written = PathFolder(target) + g_vorlex.objectMaterialName;
  strip.image.quality = g_settings.jpegQuality;
  bool saved = false;
  switch (format) {
    case 1:
      saved = WriteObjectMovie((written + ".mov").c_str(), strip.pixels.data(), width, height * frames, pageWidth,
                               pageHeight, frames, g_settings.jpegQuality, ZoomFactor()) != 0;
      break;
    case 2: {
      FrameStrip sideBySide{strip.pixels.data(), width, height, frames, true, pageWidth, g_vorlex.pageColour};
      std::vector<std::uint8_t> jpeg;
      saved = EncodeFrameStrip(sideBySide, g_settings.jpegQuality, &jpeg) && ReplacingFile::WriteWhole(written + ".jpg", jpeg.data(), jpeg.size());
      break;
    }
    case 3: {
      // Written straight into its file: a clip made in memory first would hold the
      // frames twice.
      strip.image.frames = frames;
      CDataFile clip((written + ".avi").c_str());
      saved = strip.image.Save(&clip, 0) != 0;
      strip.image.Reset();  // its codec lets the file go
      if (saved) saved = clip.Close() == 0;
      else clip.Abandon();
      break;
    }
    default: {
      FrameStrip stacked{strip.pixels.data(), width, height, frames, false, width, {}};
      std::vector<std::uint8_t> jpeg;
      saved = EncodeFrameStrip(stacked, g_settings.jpegQuality, &jpeg) && StoreMember(jpeg.data(), jpeg.size(), written + ".jpg");
      if (saved && mask) {
        std::uint8_t greys[CImageBuf::kPaletteBytes];
        for (std::size_t i = 0; i < sizeof greys; ++i) greys[i] = static_cast<std::uint8_t>(i / 3);
        mask->image.palette = greys;
        saved = StorePicture(mask->image, written + ".gif");
        mask->image.palette = nullptr;
      }
      break;
    }
  }
  if (!saved) {
    TraceMessage("ExportImages: can't write %s\n", written.c_str());
    return BUS_E_READ;
  }
  return result;
}
