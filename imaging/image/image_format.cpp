// Choosing an image format from a file name or from a file's first bytes.
#include <cstring>
#include <string>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "platform/ascii_case.h"
#include "platform/path_names.h"

namespace {

// The text from the last '.' of the last path component ('/' or '\' separate), upper-cased;
// empty when that component has no '.'.
std::string UpperExtension(const char* name) {
  return AsciiUpperCase(SplitPathName(name ? name : "").extension);
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

int FormatFromExtension(const std::string& ext) {
  if (ext.empty()) return kImageFormatNone;
  if (Contains(ext, "GIF")) return kImageFormatGif;
  if (Contains(ext, "JPG") || Contains(ext, "JPEG")) return kImageFormatJpeg;
  if (Contains(ext, "BMP")) return kImageFormatBmp;
  if (Contains(ext, "TIF")) return kImageFormatTiff;
  if (Contains(ext, "TGA")) return kImageFormatTga;
  if (Contains(ext, "AVI")) return kImageFormatAvi;
  if (Contains(ext, "HTM") || Contains(ext, "PPT")) return kImageFormatHtml;
  return kImageFormatNone;
}

// The footer of a TGA 2.0 file: "TRUEVISION-XFILE" starts 18 bytes before the end.
constexpr char kTgaFooterSignature[] = "TRUEVISION-XFILE";
constexpr int32_t kTgaSignatureFromEnd = 18;
constexpr uint32_t kTgaSignatureBytes = 16;

bool HasTgaFooter(CDataFile* file) {
  const uint32_t size = file->GetSize();
  if (size < uint32_t(kTgaSignatureFromEnd)) return false;
  uint8_t tail[kTgaSignatureBytes] = {};
  const bool found =
      file->Seek(int32_t(size) - kTgaSignatureFromEnd, 0) >= 0 &&
      file->Read(tail, kTgaSignatureBytes) == kTgaSignatureBytes &&
      std::memcmp(tail, kTgaFooterSignature, kTgaSignatureBytes) == 0;
  file->Seek(0, 0);
  return found;
}

}  // namespace

int ImageFormatFromName(const CImageBuf* image, const char* name) {
  const std::string whole = AsciiUpperCase(name ? name : "");
  if (whole == "VIDEO") return kImageFormatVideo;
  if (whole == "TWAIN") return kImageFormatTwain;
  const int byExtension = FormatFromExtension(UpperExtension(name));
  if (byExtension != kImageFormatNone || image == nullptr) return byExtension;
  if (image->frames > 1) return kImageFormatAvi;
  switch (image->bytesPerPixel) {
    case 1: return kImageFormatGif;
    case 3: return kImageFormatJpeg;
    case 4: return kImageFormatTga;
    default: return kImageFormatNone;
  }
}

int ImageFormatFromContent(CDataFile* file) {
  uint8_t head[10] = {};  // bytes missing from a short file count as 0
  file->Read(head, sizeof head);
  file->Seek(0, 0);
  const bool intelOrMotorola = (head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M');
  if (intelOrMotorola && head[2] == 0x2A && head[3] == 0x00) return kImageFormatTiff;
  if (head[1] == 'I' && head[2] == 'F') {
    if (head[0] == 'R') return kImageFormatAvi;  // a RIFF file is taken as AVI
    if (head[0] == 'G') return kImageFormatGif;
  }
  if (head[0] == 'B' && head[1] == 'M') return kImageFormatBmp;
  if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return kImageFormatJpeg;
  const std::string ext = UpperExtension(file->GetPath());
  if (Contains(ext, "TGA")) return kImageFormatTga;
  if (Contains(ext, "TIF")) return kImageFormatTiff;
  if (HasTgaFooter(file)) return kImageFormatTga;
  return kImageFormatNone;
}
