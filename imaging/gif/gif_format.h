// On-disk layout of GIF files: header, logical screen and image descriptors, block
// introducers and the limits of GIF's variable-length-code LZW. Private to the GIF codec.
#pragma once

#include <cstdint>

namespace giffmt {

constexpr char kSignature87a[] = "GIF87a";   // version written by the encoder
constexpr uint32_t kSignatureSize = 6;       // "GIF87a" or "GIF89a"
constexpr uint32_t kScreenDescriptorSize = 7;  // after the signature
constexpr uint32_t kImageDescriptorSize = 9;   // after the image separator

constexpr uint8_t kImageSeparator = 0x2C;     // ',' starts an image descriptor
constexpr uint8_t kExtensionIntroducer = 0x21;  // '!' starts an extension block
constexpr uint8_t kTrailer = 0x3B;            // ';' ends the data stream

// Bits of the packed bytes of both descriptors.
constexpr uint8_t kColorTableFlag = 0x80;     // a colour table follows the descriptor
constexpr uint8_t kInterlaceFlag = 0x40;      // image descriptor: rows stored in 4 passes
constexpr uint8_t kColorTableSizeMask = 0x07; // table holds 2^(field + 1) entries

// Packed bytes the encoder writes.
constexpr uint8_t kWrittenScreenPacked = 0xD7;  // global table, colour resolution 5, 256 entries
constexpr uint8_t kWrittenImagePacked = 0x07;   // no local table, not interlaced

constexpr uint32_t kMaxSubBlockSize = 255;  // data bytes after one length byte
constexpr uint32_t kMaxCodeBits = 12;       // LZW codes are at most 12 bits wide
constexpr uint32_t kTableSize = 1u << kMaxCodeBits;  // 4096 codes
constexpr uint32_t kMaxMinCodeSize = 11;    // leaves room for clear and end codes in 12 bits
constexpr uint32_t kEncoderCodeSize = 8;    // minimum code size the encoder writes
// The encoder assigns codes below this and sends a clear code when it is reached.
constexpr uint32_t kEncoderCodeLimit = 4095;

// Logical screen descriptor, 7 bytes after the signature.
struct ScreenDescriptor {
  uint16_t width;         // logical screen width in pixels
  uint16_t height;        // logical screen height in pixels
  uint8_t packed;         // kColorTableFlag, colour resolution, sort flag, table size
  uint8_t background;     // colour index of the screen background
  uint8_t aspect;         // pixel aspect ratio code; 0 when not given
};

// Image descriptor, 9 bytes after the image separator.
struct ImageDescriptor {
  uint16_t left;    // column of the image on the logical screen
  uint16_t top;     // row of the image on the logical screen
  uint16_t width;   // pixels per row
  uint16_t height;  // rows
  uint8_t packed;   // kColorTableFlag, kInterlaceFlag, sort flag, table size
};

// Entries of the colour table announced by a packed byte.
inline uint32_t ColorTableEntries(uint8_t packed) {
  return 1u << ((packed & kColorTableSizeMask) + 1);
}

}  // namespace giffmt
