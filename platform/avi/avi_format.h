// On-disk layout of RIFF AVI files as this layer reads and writes them: chunk ids,
// flags and the fixed headers, each field at its byte offset (all little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/avi/avi_dib.h"

namespace avi {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// Chunk and list ids.
constexpr uint32_t kRiff = FourCC('R', 'I', 'F', 'F');  // file: "RIFF", size, form type
constexpr uint32_t kFormAvi = FourCC('A', 'V', 'I', ' ');
constexpr uint32_t kList = FourCC('L', 'I', 'S', 'T');  // list: "LIST", size, list type
constexpr uint32_t kListHeaders = FourCC('h', 'd', 'r', 'l');
constexpr uint32_t kListStream = FourCC('s', 't', 'r', 'l');
constexpr uint32_t kListMovie = FourCC('m', 'o', 'v', 'i');
constexpr uint32_t kListRecord = FourCC('r', 'e', 'c', ' ');  // interleave group inside movi
constexpr uint32_t kMainHeader = FourCC('a', 'v', 'i', 'h');
constexpr uint32_t kStreamHeader = FourCC('s', 't', 'r', 'h');
constexpr uint32_t kStreamFormat = FourCC('s', 't', 'r', 'f');
constexpr uint32_t kIndex = FourCC('i', 'd', 'x', '1');
constexpr uint32_t kStreamVideo = FourCC('v', 'i', 'd', 's');  // stream type of video

// Compression ids of the bitmap header besides kCompressionNone.
constexpr uint32_t kCompressionMjpeg = FourCC('M', 'J', 'P', 'G');
constexpr uint32_t kCompressionMjpegLower = FourCC('m', 'j', 'p', 'g');
// Stream handler written for uncompressed video.
constexpr uint32_t kHandlerDib = FourCC('D', 'I', 'B', ' ');

// Two-letter chunk types of video data in movi: "00db" uncompressed, "00dc" compressed,
// the first two characters being the stream number in decimal.
constexpr uint16_t kTypeUncompressed = uint16_t('d' | 'b' << 8);
constexpr uint16_t kTypeCompressed = uint16_t('d' | 'c' << 8);

// Flags.
constexpr uint32_t kMainHasIndex = 0x10;    // avih: the file has an idx1 chunk
constexpr uint32_t kIndexKeyFrame = 0x10;   // idx1 entry: the frame is a key frame

// Chunk header: id (4), size of the data that follows (4); data padded to even size.
constexpr size_t kChunkHeaderBytes = 8;
// RIFF or LIST header: id (4), size (4), form or list type (4); size counts the type.
constexpr size_t kListHeaderBytes = 12;

// Main header "avih".
struct MainHeader {
  uint32_t microSecPerFrame = 0;     // 0: frame period in microseconds
  uint32_t maxBytesPerSec = 0;       // 4: peak data rate
  uint32_t paddingGranularity = 0;   // 8: alignment of data, 0 for none
  uint32_t flags = 0;                // 12: kMainHasIndex and others
  uint32_t totalFrames = 0;          // 16: frames in the file (first RIFF)
  uint32_t initialFrames = 0;        // 20: frames before the start, for interleaving
  uint32_t streams = 0;              // 24: number of streams
  uint32_t suggestedBufferSize = 0;  // 28: largest chunk
  uint32_t width = 0;                // 32: frame width in pixels
  uint32_t height = 0;               // 36: frame height in pixels
                                     // 40: 4 reserved u32, zero
};
constexpr size_t kMainHeaderBytes = 56;

// Stream header "strh".
struct StreamHeader {
  uint32_t type = 0;                 // 0: kStreamVideo for video
  uint32_t handler = 0;              // 4: compressor id
  uint32_t flags = 0;                // 8: stream flags
  uint16_t priority = 0;             // 12
  uint16_t language = 0;             // 14
  uint32_t initialFrames = 0;        // 16
  uint32_t scale = 0;                // 20: rate / scale = frames per second
  uint32_t rate = 0;                 // 24
  uint32_t start = 0;                // 28: start time in frames
  uint32_t length = 0;               // 32: length in frames
  uint32_t suggestedBufferSize = 0;  // 36: largest chunk of the stream
  uint32_t quality = 0;              // 40: 0..10000, or 0xFFFFFFFF for default
  uint32_t sampleSize = 0;           // 44: 0 for video (one frame per chunk)
  int16_t frameLeft = 0;             // 48: frame rectangle, optional in old files
  int16_t frameTop = 0;              // 50
  int16_t frameRight = 0;            // 52
  int16_t frameBottom = 0;           // 54
};
constexpr size_t kStreamHeaderBytes = 56;
// Old writers leave out the frame rectangle.
constexpr size_t kStreamHeaderMinBytes = 48;

// Entry of the "idx1" chunk.
struct IndexEntry {
  uint32_t chunkId = 0;  // 0: "00db" and the like
  uint32_t flags = 0;    // 4: kIndexKeyFrame
  uint32_t offset = 0;   // 8: chunk header position, from the "movi" type or the file start
  uint32_t size = 0;     // 12: data bytes of the chunk
};
constexpr size_t kIndexEntryBytes = 16;

// Field by field from and to little-endian bytes; `p` holds the full header.
MainHeader ReadMainHeader(const uint8_t* p);
void WriteMainHeader(const MainHeader& h, uint8_t* p);
// `bytes` is kStreamHeaderMinBytes or more; a missing frame rectangle reads as zeros.
StreamHeader ReadStreamHeader(const uint8_t* p, size_t bytes);
void WriteStreamHeader(const StreamHeader& h, uint8_t* p);
IndexEntry ReadIndexEntry(const uint8_t* p);
void WriteIndexEntry(const IndexEntry& e, uint8_t* p);

// Chunk id of video data of stream `number` ("00db", "01dc", ...).
constexpr uint32_t VideoChunkId(uint32_t number, uint16_t type) {
  return uint32_t('0' + number / 10 % 10) | uint32_t('0' + number % 10) << 8 | uint32_t(type) << 16;
}

}  // namespace avi
