/*
 * Converts the AVI main header, stream header and index entries between structs and file bytes,
 * one field at a time, so struct padding never reaches the file. Each reader and its writer repeat
 * the same literal offsets, so a layout change must be made in both. Callers provide a large
 * enough buffer, since only ReadStreamHeader is given a length.
 */
#include "platform/avi/avi_format.h"

#include "platform/le_bytes.h"

namespace avi {

// The header sizes are facts of the file format: the offsets below must fill them.
static_assert(kMainHeaderBytes == 40 + 4 * 4, "avih: ten fields and four reserved");
// 48 + 8 = 56: the short form is an exact prefix of the full one, so one reader serves both.
static_assert(kStreamHeaderBytes == kStreamHeaderMinBytes + 4 * 2, "strh: frame rectangle last");
static_assert(kIndexEntryBytes == 4 * 4, "idx1 entry: four fields");

MainHeader ReadMainHeader(const uint8_t* p) {
  MainHeader h;
  h.microSecPerFrame = le::Get32(p + 0);
  h.maxBytesPerSec = le::Get32(p + 4);
  h.paddingGranularity = le::Get32(p + 8);
  h.flags = le::Get32(p + 12);
  h.totalFrames = le::Get32(p + 16);
  h.initialFrames = le::Get32(p + 20);
  h.streams = le::Get32(p + 24);
  h.suggestedBufferSize = le::Get32(p + 28);
  h.width = le::Get32(p + 32);
  h.height = le::Get32(p + 36);
  return h;
}

void WriteMainHeader(const MainHeader& h, uint8_t* p) {
  le::Put32(p + 0, h.microSecPerFrame);
  le::Put32(p + 4, h.maxBytesPerSec);
  le::Put32(p + 8, h.paddingGranularity);
  le::Put32(p + 12, h.flags);
  le::Put32(p + 16, h.totalFrames);
  le::Put32(p + 20, h.initialFrames);
  le::Put32(p + 24, h.streams);
  le::Put32(p + 28, h.suggestedBufferSize);
  le::Put32(p + 32, h.width);
  le::Put32(p + 36, h.height);
  // Clears offsets 40, 44, 48 and 52. The reader doesn't keep these bytes, so reading and
  // rewriting a header zeroes them.
  for (size_t at = 40; at < kMainHeaderBytes; at += 4) le::Put32(p + at, 0);
}

StreamHeader ReadStreamHeader(const uint8_t* p, size_t bytes) {
  StreamHeader h;
  h.type = le::Get32(p + 0);
  h.handler = le::Get32(p + 4);
  h.flags = le::Get32(p + 8);
  h.priority = le::Get16(p + 12);
  h.language = le::Get16(p + 14);
  h.initialFrames = le::Get32(p + 16);
  h.scale = le::Get32(p + 20);
  h.rate = le::Get32(p + 24);
  h.start = le::Get32(p + 28);
  h.length = le::Get32(p + 32);
  h.suggestedBufferSize = le::Get32(p + 36);
  h.quality = le::Get32(p + 40);
  h.sampleSize = le::Get32(p + 44);
  // A length of 48 to 55 counts as having no rectangle, and the members keep their zero defaults.
  if (bytes >= kStreamHeaderBytes) {
    // The cast restores the sign: stored 0xFFFF becomes -1.
    h.frameLeft = int16_t(le::Get16(p + 48));
    h.frameTop = int16_t(le::Get16(p + 50));
    h.frameRight = int16_t(le::Get16(p + 52));
    h.frameBottom = int16_t(le::Get16(p + 54));
  }
  return h;
}

// Fills all 56 bytes, even for a header that was read from the 48-byte form.
void WriteStreamHeader(const StreamHeader& h, uint8_t* p) {
  le::Put32(p + 0, h.type);
  le::Put32(p + 4, h.handler);
  le::Put32(p + 8, h.flags);
  le::Put16(p + 12, h.priority);
  le::Put16(p + 14, h.language);
  le::Put32(p + 16, h.initialFrames);
  le::Put32(p + 20, h.scale);
  le::Put32(p + 24, h.rate);
  le::Put32(p + 28, h.start);
  le::Put32(p + 32, h.length);
  le::Put32(p + 36, h.suggestedBufferSize);
  le::Put32(p + 40, h.quality);
  le::Put32(p + 44, h.sampleSize);
  le::Put16(p + 48, uint16_t(h.frameLeft));
  le::Put16(p + 50, uint16_t(h.frameTop));
  le::Put16(p + 52, uint16_t(h.frameRight));
  le::Put16(p + 54, uint16_t(h.frameBottom));
}

IndexEntry ReadIndexEntry(const uint8_t* p) {
  // The values follow the member order of IndexEntry, so reordering its members would silently
  // swap fields.
  return IndexEntry{le::Get32(p + 0), le::Get32(p + 4), le::Get32(p + 8), le::Get32(p + 12)};
}

void WriteIndexEntry(const IndexEntry& e, uint8_t* p) {
  le::Put32(p + 0, e.chunkId);
  le::Put32(p + 4, e.flags);
  le::Put32(p + 8, e.offset);
  le::Put32(p + 12, e.size);
}

}  // namespace avi
