/*
 * Converts TGA header, footer and extension area between structs and their exact file bytes. Each
 * field is moved separately at its fixed offset, so struct padding and the machine's byte order do
 * not reach the file. The parsers only decode; judging the values is left to the caller.
 * WriterExtension fills the struct that SerializeExtension then lays out.
 */
#include "imaging/tga/tga_format.h"

#include <cstring>

#include "platform/le_bytes.h"

namespace tgafmt {

namespace {

constexpr char kProducer[] = "LM2400 Image Manager";

template <size_t N>
void CopyText(char (&field)[N], const char* text) {
  // Clears the last byte as well, which strncpy is not given: a 41-byte field holds at most 40
  // characters and a zero.
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

}  // namespace

void ParseHeader(const uint8_t (&b)[kHeaderSize], Header& out) {
  out.idLength = b[0];
  out.colorMapType = b[1];
  out.imageType = b[2];
  out.colorMapFirst = le::Get16(b + 3);
  out.colorMapLength = le::Get16(b + 5);
  out.colorMapBits = b[7];
  out.xOrigin = le::Get16(b + 8);
  out.yOrigin = le::Get16(b + 10);
  out.width = le::Get16(b + 12);
  out.height = le::Get16(b + 14);
  out.pixelDepth = b[16];
  out.descriptor = b[17];
}

void SerializeHeader(const Header& in, uint8_t (&b)[kHeaderSize]) {
  b[0] = in.idLength;
  b[1] = in.colorMapType;
  b[2] = in.imageType;
  le::Put16(b + 3, in.colorMapFirst);
  le::Put16(b + 5, in.colorMapLength);
  b[7] = in.colorMapBits;
  le::Put16(b + 8, in.xOrigin);
  le::Put16(b + 10, in.yOrigin);
  le::Put16(b + 12, in.width);
  le::Put16(b + 14, in.height);
  b[16] = in.pixelDepth;
  b[17] = in.descriptor;
}

void ParseFooter(const uint8_t (&b)[kFooterSize], Footer& out) {
  out.extensionOffset = le::Get32(b);
  out.developerOffset = le::Get32(b + 4);
  // Compares just the 16 signature bytes; the '.' and zero at offsets 24 and 25 are not checked.
  out.hasSignature = std::memcmp(b + kSignatureOffset, kSignature, kSignatureSize) == 0;
}

void SerializeFooter(uint32_t extensionOffset, uint8_t (&b)[kFooterSize]) {
  le::Put32(b, extensionOffset);
  le::Put32(b + 4, 0);
  std::memcpy(b + kSignatureOffset, kSignature, kSignatureSize);
  b[kSignatureOffset + kSignatureSize] = '.';
  b[kSignatureOffset + kSignatureSize + 1] = 0;
}

// The struct cannot be copied whole: `stamp` belongs at the odd offset 367, where the compiler
// would not normally place 16-bit values. Its six values take 12 bytes, so jobName follows at 379.
void SerializeExtension(const Extension& in, uint8_t (&b)[kExtensionSize]) {
  std::memset(b, 0, kExtensionSize);
  le::Put16(b, in.size);
  std::memcpy(b + 2, in.authorName, sizeof in.authorName);
  std::memcpy(b + 43, in.authorComments, sizeof in.authorComments);
  for (int i = 0; i < 6; ++i) le::Put16(b + 367 + 2 * i, in.stamp[i]);
  std::memcpy(b + 379, in.jobName, sizeof in.jobName);
  for (int i = 0; i < 3; ++i) le::Put16(b + 420 + 2 * i, in.jobTime[i]);
  std::memcpy(b + 426, in.softwareId, sizeof in.softwareId);
  le::Put16(b + 467, in.versionNumber);
  b[469] = uint8_t(in.versionLetter);
  le::Put32(b + 470, in.keyColor);
  le::Put16(b + 474, in.pixelRatio[0]);
  le::Put16(b + 476, in.pixelRatio[1]);
  le::Put16(b + 478, in.gamma[0]);
  le::Put16(b + 480, in.gamma[1]);
  le::Put32(b + 482, in.colorCorrectionOffset);
  le::Put32(b + 486, in.postageStampOffset);
  le::Put32(b + 490, in.scanLineOffset);
  b[kAttributesTypeOffset] = in.attributesType;
}

Extension WriterExtension(const std::tm& written, uint8_t attributesType) {
  // Zeroed first, so the comments and job fields stay blank and the three table offsets say that
  // no table exists.
  Extension e{};
  e.size = kExtensionSize;
  CopyText(e.authorName, kProducer);
  // std::tm counts months from 0 and years from 1900: tm_mon 0 and tm_year 100 are stored as 1 and
  // 2000.
  e.stamp[0] = uint16_t(written.tm_mon + 1);
  e.stamp[1] = uint16_t(written.tm_mday);
  e.stamp[2] = uint16_t(written.tm_year + 1900);
  e.stamp[3] = uint16_t(written.tm_hour);
  e.stamp[4] = uint16_t(written.tm_min);
  e.stamp[5] = uint16_t(written.tm_sec);
  CopyText(e.softwareId, kProducer);
  e.versionNumber = 1;
  e.versionLetter = ' ';
  e.pixelRatio[0] = e.pixelRatio[1] = 1;
  // Numerator and denominator are equal, so 1000 / 1000 gives gamma 1.0.
  e.gamma[0] = e.gamma[1] = 1000;
  e.attributesType = attributesType;
  return e;
}

}  // namespace tgafmt
