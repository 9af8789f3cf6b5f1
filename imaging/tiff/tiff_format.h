// On-disk constants of the TIFF files this library reads and writes (TIFF 6.0).
#pragma once

#include <cstdint>

namespace tiff {

// Header: byte order "II", the magic 42, the offset of the first directory.
inline constexpr uint16_t kMagic = 42;
inline constexpr uint32_t kHeaderBytes = 8;
inline constexpr uint32_t kEntryBytes = 12;  // tag u16, type u16, count u32, value u32

// Field types.
inline constexpr uint16_t kTypeShort = 3;
inline constexpr uint16_t kTypeLong = 4;
inline constexpr uint16_t kTypeRational = 5;

// Tags written, in the order of the directory.
inline constexpr uint16_t kTagNewSubfileType = 254;
inline constexpr uint16_t kTagImageWidth = 256;
inline constexpr uint16_t kTagImageLength = 257;
inline constexpr uint16_t kTagBitsPerSample = 258;
inline constexpr uint16_t kTagCompression = 259;
inline constexpr uint16_t kTagPhotometric = 262;
inline constexpr uint16_t kTagFillOrder = 266;
inline constexpr uint16_t kTagStripOffsets = 273;
inline constexpr uint16_t kTagOrientation = 274;
inline constexpr uint16_t kTagSamplesPerPixel = 277;
inline constexpr uint16_t kTagRowsPerStrip = 278;
inline constexpr uint16_t kTagStripByteCounts = 279;
inline constexpr uint16_t kTagXResolution = 282;
inline constexpr uint16_t kTagYResolution = 283;
inline constexpr uint16_t kTagPlanarConfiguration = 284;
inline constexpr uint16_t kTagResolutionUnit = 296;
inline constexpr uint16_t kTagPredictor = 317;
inline constexpr uint16_t kTagColorMap = 320;

// Compression values.
inline constexpr uint16_t kCompressionNone = 1;
inline constexpr uint16_t kCompressionLzw = 5;

// PhotometricInterpretation values.
inline constexpr uint16_t kPhotometricWhiteIsZero = 0;
inline constexpr uint16_t kPhotometricBlackIsZero = 1;
inline constexpr uint16_t kPhotometricRgb = 2;
inline constexpr uint16_t kPhotometricPalette = 3;

// The writer's strips hold at most this many bytes before compression.
inline constexpr uint32_t kMaxStripBytes = 16384;
// Colour map entries written for a palette image (each of red, green, blue).
inline constexpr uint32_t kColorMapEntries = 256;

// LZW codes (compression 5).
inline constexpr uint32_t kLzwClearCode = 256;
inline constexpr uint32_t kLzwEndCode = 257;
inline constexpr uint32_t kLzwFirstFreeCode = 258;
inline constexpr uint32_t kLzwMinBits = 9;
inline constexpr uint32_t kLzwMaxBits = 12;
// The table restarts when the next free code reaches this value.
inline constexpr uint32_t kLzwTableFull = 4094;

}  // namespace tiff
