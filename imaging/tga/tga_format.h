// On-disk layout of Truevision TGA files (version 2.0): the 18-byte header, the
// run-length packets, the 495-byte extension area and the 26-byte footer. All numbers
// are little-endian. Private to the TGA codec.
#pragma once

#include <cstdint>
#include <ctime>

namespace tgafmt {

constexpr uint32_t kHeaderSize = 18;     // bytes of the header at the start of the file
constexpr uint32_t kFooterSize = 26;     // bytes of the footer at the end of a 2.0 file
constexpr uint32_t kExtensionSize = 495; // bytes of the extension area
// Footer signature, without a terminating zero; followed by '.' and a zero byte.
constexpr char kSignature[] = "TRUEVISION-XFILE";
constexpr uint32_t kSignatureSize = 16;
constexpr uint32_t kSignatureOffset = 8;  // where the signature starts inside the footer

// Image types; adding kTypeRleFlag gives the run-length encoded variant (9, 10, 11).
constexpr uint8_t kTypeColorMapped = 1;
constexpr uint8_t kTypeTrueColor = 2;
constexpr uint8_t kTypeGrey = 3;
constexpr uint8_t kTypeRleFlag = 8;

// Image descriptor bits.
constexpr uint8_t kDescriptorAlphaBits = 0x0F;  // attribute (alpha) bits per pixel
constexpr uint8_t kDescriptorTopDown = 0x20;    // rows stored top row first

// Attributes type of the extension area: what the alpha channel of 32-bit pixels holds.
constexpr uint8_t kAttributesNoAlpha = 0;        // no alpha data
constexpr uint8_t kAttributesIgnorable = 1;      // undefined data, may be ignored
constexpr uint8_t kAttributesStraightAlpha = 3;  // useful alpha, colours not multiplied
constexpr uint8_t kAttributesPremultiplied = 4;  // colours multiplied by alpha
constexpr uint8_t kAttributesPremultipliedBit = 4;
constexpr uint32_t kAttributesTypeOffset = 494;  // inside the extension area

// Run-length packets: a header byte with kRunFlag set is followed by one pixel repeated
// (header & kPacketCountMask) + 1 times; without it that many literal pixels follow.
constexpr uint8_t kRunFlag = 0x80;
constexpr uint8_t kPacketCountMask = 0x7F;
constexpr int kMaxPacketPixels = 128;

constexpr uint32_t kMaxColorMapEntries = 256;  // entries an 8-bit index can reach

// Header, 18 bytes.
struct Header {
  uint8_t idLength;         // bytes of the image ID field that follows the header
  uint8_t colorMapType;     // 1 when a colour map follows the ID field
  uint8_t imageType;        // kType* (+ kTypeRleFlag)
  uint16_t colorMapFirst;   // index of the first colour-map entry
  uint16_t colorMapLength;  // number of colour-map entries
  uint8_t colorMapBits;     // bits per colour-map entry: 15, 16, 24 or 32
  uint16_t xOrigin;         // screen position of the lower-left corner
  uint16_t yOrigin;
  uint16_t width;           // pixels per row
  uint16_t height;          // rows
  uint8_t pixelDepth;       // bits per stored pixel: 8, 16, 24 or 32
  uint8_t descriptor;       // kDescriptorAlphaBits and kDescriptorTopDown
};

// Footer, 26 bytes.
struct Footer {
  uint32_t extensionOffset;  // where the extension area starts; 0 = none
  uint32_t developerOffset;  // where the developer directory starts; 0 = none
  bool hasSignature;         // the signature "TRUEVISION-XFILE." was present
};

// Extension area, 495 bytes (offsets in the comments).
struct Extension {
  uint16_t size;                 // 0: kExtensionSize
  char authorName[41];           // 2: zero-padded text
  char authorComments[324];      // 43: four lines of 81 bytes
  uint16_t stamp[6];             // 367: month 1-12, day, year, hour, minute, second
  char jobName[41];              // 379: zero-padded text
  uint16_t jobTime[3];           // 420: hours, minutes, seconds
  char softwareId[41];           // 426: zero-padded text
  uint16_t versionNumber;        // 467: version x 100
  char versionLetter;            // 469: ' ' for none
  uint32_t keyColor;             // 470: A, R, G, B of the background colour
  uint16_t pixelRatio[2];        // 474: pixel width : height
  uint16_t gamma[2];             // 478: gamma as numerator / denominator
  uint32_t colorCorrectionOffset;  // 482: 0 = no colour-correction table
  uint32_t postageStampOffset;     // 486: 0 = no postage stamp
  uint32_t scanLineOffset;         // 490: 0 = no scan-line table
  uint8_t attributesType;          // 494: kAttributes*
};

void ParseHeader(const uint8_t (&bytes)[kHeaderSize], Header& out);
void SerializeHeader(const Header& in, uint8_t (&bytes)[kHeaderSize]);
void ParseFooter(const uint8_t (&bytes)[kFooterSize], Footer& out);
void SerializeFooter(uint32_t extensionOffset, uint8_t (&bytes)[kFooterSize]);
void SerializeExtension(const Extension& in, uint8_t (&bytes)[kExtensionSize]);

// The extension area this system writes: its name as author and software, version 1,
// `written` as the time stamp, square pixels, gamma 1.0, and the attributes type.
Extension WriterExtension(const std::tm& written, uint8_t attributesType);

}  // namespace tgafmt
