// On-disk records of the zip archive format (single disk, no Zip64): signatures, sizes,
// field offsets and little-endian field access. Private to the archive code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/le_bytes.h"

namespace zipfmt {

// Little-endian field access shared with the image formats.
using le::Get16;
using le::Get32;
using le::Put16;
using le::Put32;

// Compression methods this code knows.
constexpr uint16_t kMethodStored = 0;    // data kept as it is (read only)
constexpr uint16_t kMethodDeflated = 8;  // raw deflate stream

constexpr uint16_t kVersionNeeded = 20;           // 2.0: deflate and folders
constexpr uint16_t kFlagEncrypted = 1u << 0;      // data is encrypted (not supported)
constexpr uint16_t kFlagDataDescriptor = 1u << 3; // CRC and sizes follow the data

// Local file header: stands right before every entry's data.
struct LocalHeader {
  static constexpr uint32_t kSignature = 0x04034b50;  // "PK\3\4"
  static constexpr size_t kSize = 30;                 // fixed part; name and extra follow
  static constexpr size_t kCrcAt = 14;  // where CRC, compressed and uncompressed size start

  uint16_t versionNeeded = kVersionNeeded;  // format version needed to extract
  uint16_t flags = 0;                       // general-purpose bit flags
  uint16_t method = kMethodDeflated;        // compression method
  uint16_t dosTime = 0;                     // MS-DOS time of last modification
  uint16_t dosDate = 0;                     // MS-DOS date of last modification
  uint32_t crc = 0;                         // CRC-32 of the uncompressed data
  uint32_t compressedSize = 0;              // bytes of stored data
  uint32_t uncompressedSize = 0;            // bytes after inflating
  uint16_t nameLength = 0;                  // bytes of the name that follows
  uint16_t extraLength = 0;                 // bytes of the extra field after the name
};

// Central directory file header: one per entry, in the directory at the archive's end.
struct CentralHeader {
  static constexpr uint32_t kSignature = 0x02014b50;  // "PK\1\2"
  static constexpr size_t kSize = 46;                 // fixed part; name, extra, comment follow
  static constexpr size_t kLocalOffsetAt = 42;        // where the local-header offset is stored

  uint16_t versionMadeBy = 0;               // writer's host system and format version
  uint16_t versionNeeded = kVersionNeeded;  // format version needed to extract
  uint16_t flags = 0;                       // general-purpose bit flags
  uint16_t method = kMethodDeflated;        // compression method
  uint16_t dosTime = 0;                     // MS-DOS time of last modification
  uint16_t dosDate = 0;                     // MS-DOS date of last modification
  uint32_t crc = 0;                         // CRC-32 of the uncompressed data
  uint32_t compressedSize = 0;              // bytes of stored data
  uint32_t uncompressedSize = 0;            // bytes after inflating
  uint16_t nameLength = 0;                  // bytes of the name
  uint16_t extraLength = 0;                 // bytes of the extra field
  uint16_t commentLength = 0;               // bytes of the entry comment
  uint16_t diskStart = 0;                   // disk on which the entry starts (always 0)
  uint16_t internalAttributes = 0;          // text/binary hint
  uint32_t externalAttributes = 0;          // host file attributes
  uint32_t localOffset = 0;                 // offset of the local header in the archive

  size_t RecordSize() const { return kSize + nameLength + extraLength + commentLength; }
};

// End of central directory record: the last record of the archive, before its comment.
struct EndRecord {
  static constexpr uint32_t kSignature = 0x06054b50;  // "PK\5\6"
  static constexpr size_t kSize = 22;                 // fixed part; the comment follows

  uint16_t diskNumber = 0;        // number of this disk (always 0)
  uint16_t directoryDisk = 0;     // disk on which the directory starts (always 0)
  uint16_t entriesOnDisk = 0;     // directory entries on this disk
  uint16_t entriesTotal = 0;      // directory entries in all
  uint32_t directorySize = 0;     // bytes of the central directory
  uint32_t directoryOffset = 0;   // offset of the directory's first header
  uint16_t commentLength = 0;     // bytes of the archive comment that follows
};

// The records are read and written field by field; `p` holds at least kSize bytes.
// Decoding returns false when the signature does not match.
bool Decode(const uint8_t* p, LocalHeader& h);
bool Decode(const uint8_t* p, CentralHeader& h);
bool Decode(const uint8_t* p, EndRecord& h);
void Encode(const LocalHeader& h, uint8_t* p);
void Encode(const CentralHeader& h, uint8_t* p);
void Encode(const EndRecord& h, uint8_t* p);

}  // namespace zipfmt
