#include "imaging/image/image_buf.h"

#include "imaging/data_file.h"
#include "imaging/image/img_codec.h"

CImageBuf::CImageBuf() : codec(nullptr) { Reset(); }

CImageBuf::~CImageBuf() { Reset(); }

void CImageBuf::Reset() {
  delete codec;  // frees what the codec owns and detaches file, pixels, palette, EXIF
  codec = nullptr;
  bytesPerPixel = 0;
  width = 0;
  height = 0;
  dpi = 0.0f;
  palette = nullptr;
  pixels = nullptr;
  file = nullptr;
  exif = nullptr;
  quality = 100;
  frames = 1;
}

int CImageBuf::Open(const char* name) {
  Reset();
  const int format = ImageFormatFromName(this, name);
  switch (format) {
    case kImageFormatAvi:
    case kImageFormatHtml:
      // The codec opens the file itself when it needs to.
      return CreateCodec(this, format, new CDataFile(name), 1);
    case kImageFormatVideo:
      return CreateCodec(this, format, nullptr, 0);
    default:
      return OpenData(nullptr, name);
  }
}

int CImageBuf::OpenData(CDataFile* given, const char* name) {
  Reset();
  CDataFile* target = given ? given : new CDataFile(name);
  if (target->Reopen(CDataFile::kModeRead) &&
      CreateCodec(this, ImageFormatFromContent(target), target, given == nullptr)) {
    return 1;
  }
  if (given == nullptr) delete target;
  file = nullptr;
  return 0;
}

int CImageBuf::ReadHeaderOnly(const char* name) {
  if (!Open(name)) return 0;
  return CapImageSize(this, codec->ReadHeader());
}

int CImageBuf::LoadFromFile(const char* name) {
  if (!Open(name)) return 0;
  const int loaded = codec->Load();
  CapImageSize(this, loaded);
  return loaded ? 1 : 0;
}

int CImageBuf::LoadRowsFromFile(const char* name, CPictureRows& rows) {
  if (!Open(name)) return 0;
  return codec->LoadRows(rows) ? 1 : 0;
}

int CImageBuf::LoadFromData(CDataFile* data) {
  if (!OpenData(data, "")) return 0;
  const int loaded = codec->Load();
  CapImageSize(this, loaded);
  return loaded ? 1 : 0;
}

namespace {

// The write mode saves open their target with: writing, plus the creation bit that the
// data file keeps for its own use.
constexpr uint32_t kSaveMode = CDataFile::kModeWrite | 0x1000;

// Replaces the image's codec by a new one of `format` writing to `target` and saves.
// An owned target is freed on every failure before the new codec takes it.
int SaveInFormat(CImageBuf& image, int format, CDataFile* target, int owned) {
  if (format == kImageFormatNone || format == kImageFormatVideo || format == kImageFormatTwain) {
    if (owned) delete target;
    return 0;
  }
  bool kept = false;
  uint32_t keptFlags = 0;
  if (image.codec != nullptr) {
    // The pixels, palette and EXIF block stay, and their ownership passes to the new codec.
    keptFlags = image.codec->Detach();
    delete image.codec;
    image.codec = nullptr;
    kept = true;
  }
  if (!target->Reopen(kSaveMode) ||
      !CreateCodec(&image, format, target, owned)) {
    if (owned) delete target;
    image.file = nullptr;
    return 0;
  }
  if (kept) {
    const uint32_t buffers = keptFlags & CImgCodec::kOwnsBuffers;
    image.codec->SetFlags(owned ? buffers | CImgCodec::kOwnsFile : buffers);
  }
  return image.codec->Save();
}

}  // namespace

int CImageBuf::Save(CDataFile* target, int owned) {
  return SaveInFormat(*this, ImageFormatFromName(this, target->GetPath()), target, owned);
}

int CImageBuf::SaveToData(CDataFile* target) { return Save(target, 0); }

int CImageBuf::SaveToFile(const char* name) {
  // The codec writes into memory; the file is written (beside the target, then moved
  // over it) only once the codec succeeded, so a failed save leaves an old file as it was.
  const int result = SaveInFormat(*this, ImageFormatFromName(this, name), new CDataFile(""), 1);
  if (!result) return 0;
  const uint32_t size = file->GetSize();
  CDataFile disk(name);
  const bool written = disk.Open(name, kSaveMode) &&
                       disk.Write(file->GetBuffer(), size) == size && disk.Close() == 0;
  return written ? result : 0;
}
