#include "platform/avi/avi_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/avi/avi_format.h"
#include "platform/avi/avi_io.h"
#include "platform/avi/avi_mjpeg.h"
#include "platform/heap.h"
#include "platform/le_bytes.h"

using namespace avi;

namespace {

// 256 MiB: a 8192 x 8192 frame of 32 bits fits, a forged header's claim does not.
size_t g_maxFrameBytes = size_t{1} << 28;

// A video format is a bitmap header with its colour table; more than this is not one.
constexpr uint64_t kMaxFormatBytes = 64 * 1024;
// idx1 entries are read in blocks of this many.
constexpr size_t kIndexBlockEntries = 4096;

}  // namespace

size_t AviMaxFrameBytes() { return g_maxFrameBytes; }
void SetAviMaxFrameBytes(size_t bytes) { g_maxFrameBytes = bytes; }

void AviFileReader::Reset() {
  source_ = nullptr;
  sourceSize_ = 0;
  info_ = AviFileInfo{};
  hasVideo_ = false;
  videoNumber_ = 0;
  format_ = InfoHeader{};
  colors_.clear();
  frames_.clear();
  chunk_.clear();
  frame_.clear();
}

// The chunk at `pos` inside a list ending at `end`: its id and data. A chunk whose
// data runs past the end is cut to it (files cut short keep what they hold).
bool AviFileReader::ReadChunkHeader(uint64_t pos, uint64_t end, uint32_t* id, Span* data) {
  uint8_t head[kChunkHeaderBytes];
  if (pos + kChunkHeaderBytes > end || !source_->ReadAt(pos, head, sizeof head)) return false;
  *id = le::Get32(head);
  data->offset = pos + kChunkHeaderBytes;
  data->size = std::min<uint64_t>(le::Get32(head + 4), end - data->offset);
  return true;
}

bool AviFileReader::Open(AviByteSource* source) {
  Reset();
  source_ = source;
  sourceSize_ = source->Size();
  uint8_t head[kListHeaderBytes];
  if (!source->ReadAt(0, head, sizeof head) || le::Get32(head) != kRiff ||
      le::Get32(head + 8) != kFormAvi) {
    return false;
  }
  const uint64_t end = std::min<uint64_t>(sourceSize_, kChunkHeaderBytes + uint64_t(le::Get32(head + 4)));
  bool sawHeaders = false;
  Span movi, idx1;
  uint32_t id = 0;
  Span data;
  for (uint64_t pos = kListHeaderBytes; ReadChunkHeader(pos, end, &id, &data);
       pos = data.offset + data.size + (data.size & 1)) {
    uint8_t type[4];
    if (id == kIndex) {
      idx1 = data;
    } else if (id == kList && data.size >= 4 && source_->ReadAt(data.offset, type, 4)) {
      const Span inner{data.offset + 4, data.size - 4};
      if (le::Get32(type) == kListHeaders && !sawHeaders) {
        ReadHeaderList(inner);
        sawHeaders = true;
      } else if (le::Get32(type) == kListMovie && movi.offset == 0) {
        movi = inner;
      }
    }
    // JUNK, LIST INFO, odml and anything else is passed over.
  }
  if (!sawHeaders) return false;
  if (hasVideo_ && movi.offset != 0 && !IndexFrames(idx1, movi)) ScanFrames(movi);
  info_.length = uint32_t(frames_.size());
  return true;
}

void AviFileReader::ReadHeaderList(Span list) {
  const uint64_t end = list.offset + list.size;
  uint32_t id = 0;
  uint32_t streamNumber = 0;
  Span data;
  for (uint64_t pos = list.offset; ReadChunkHeader(pos, end, &id, &data);
       pos = data.offset + data.size + (data.size & 1)) {
    uint8_t bytes[kMainHeaderBytes];
    if (id == kMainHeader && data.size >= kMainHeaderBytes && source_->ReadAt(data.offset, bytes, sizeof bytes)) {
      info_.streams = ReadMainHeader(bytes).streams;
    } else if (id == kList && data.size >= 4 && source_->ReadAt(data.offset, bytes, 4) &&
               le::Get32(bytes) == kListStream) {
      // Streams are numbered in the order of their strl lists.
      ReadStreamList(streamNumber++, Span{data.offset + 4, data.size - 4});
    }
  }
}

void AviFileReader::ReadStreamList(uint32_t number, Span list) {
  const uint64_t end = list.offset + list.size;
  uint32_t id = 0;
  Span data;
  bool isVideo = false;
  StreamHeader header;
  for (uint64_t pos = list.offset; ReadChunkHeader(pos, end, &id, &data);
       pos = data.offset + data.size + (data.size & 1)) {
    uint8_t bytes[kStreamHeaderBytes];
    if (id == kStreamHeader && data.size >= kStreamHeaderMinBytes) {
      const size_t n = size_t(std::min<uint64_t>(data.size, kStreamHeaderBytes));
      if (!source_->ReadAt(data.offset, bytes, n)) return;
      header = ReadStreamHeader(bytes, n);
      isVideo = header.type == kStreamVideo;
    } else if (id == kStreamFormat && isVideo && !hasVideo_ && ReadVideoFormat(data)) {
      hasVideo_ = true;
      videoNumber_ = number;
      info_.rate = header.rate;
      info_.scale = header.scale;
    }
    // strd, strn, indx (OpenDML) and JUNK are passed over.
  }
}

bool AviFileReader::ReadVideoFormat(Span strf) {
  if (strf.size < kInfoHeaderBytes || strf.size > kMaxFormatBytes) return false;
  std::vector<uint8_t> bytes(size_t(strf.size));
  if (!source_->ReadAt(strf.offset, bytes.data(), bytes.size())) return false;
  InfoHeader h = ReadInfoHeader(bytes.data());
  if (h.size < kInfoHeaderBytes || h.size > bytes.size() || h.width <= 0 || h.height == 0 ||
      h.height == INT32_MIN || h.bitCount == 0 || h.bitCount > 32) {
    return false;
  }
  colors_.clear();
  if (h.bitCount <= 8) {
    // The table follows the header; as many entries as the format holds, at most 256.
    const uint64_t wanted = h.colorsUsed != 0 ? h.colorsUsed : uint64_t{1} << h.bitCount;
    const uint64_t held = (bytes.size() - h.size) / kColorEntryBytes;
    const size_t entries = size_t(std::min<uint64_t>({wanted, held, kMaxColors}));
    colors_.assign(bytes.begin() + h.size, bytes.begin() + h.size + entries * kColorEntryBytes);
    h.colorsUsed = uint32_t(entries);
  }
  format_ = h;
  info_.width = uint32_t(h.width);
  info_.height = uint32_t(h.height < 0 ? -h.height : h.height);
  return true;
}

bool AviFileReader::IsVideoChunk(uint32_t id) const {
  return id == VideoChunkId(videoNumber_, kTypeUncompressed) ||
         id == VideoChunkId(videoNumber_, kTypeCompressed);
}

// Frames from idx1. Its offsets point at chunk headers, counted from the "movi" type
// or, by some writers, from the file start: the first video entry decides, by finding
// its chunk id at one of the two places. false when the index is missing or matches
// neither.
bool AviFileReader::IndexFrames(Span idx1, Span movi) {
  const uint64_t count = idx1.size / kIndexEntryBytes;
  const uint64_t moviType = movi.offset - 4;
  bool baseKnown = false;
  uint64_t base = 0;
  bool cut = false;
  std::vector<uint8_t> block;
  for (uint64_t first = 0; first < count && !cut; first += kIndexBlockEntries) {
    const size_t n = size_t(std::min<uint64_t>(kIndexBlockEntries, count - first));
    block.resize(n * kIndexEntryBytes);
    if (!source_->ReadAt(idx1.offset + first * kIndexEntryBytes, block.data(), block.size())) break;
    for (size_t i = 0; i < n && !cut; ++i) {
      const IndexEntry e = ReadIndexEntry(block.data() + i * kIndexEntryBytes);
      if (!IsVideoChunk(e.chunkId)) continue;
      if (!baseKnown) {
        uint8_t id[4];
        if (source_->ReadAt(moviType + e.offset, id, 4) && le::Get32(id) == e.chunkId) {
          base = moviType;
        } else if (source_->ReadAt(e.offset, id, 4) && le::Get32(id) == e.chunkId) {
          base = 0;
        } else {
          return false;
        }
        baseKnown = true;
      }
      const Span data{base + e.offset + kChunkHeaderBytes, e.size};
      // Entries beyond the end of a file cut short are dropped.
      cut = data.offset > sourceSize_ || data.size > sourceSize_ - data.offset;
      if (!cut) frames_.push_back(data);
    }
  }
  return !frames_.empty();
}

// Frames by walking the movi list, entering "rec " groups.
void AviFileReader::ScanFrames(Span movi) {
  frames_.clear();
  const uint64_t end = movi.offset + movi.size;
  uint32_t id = 0;
  Span data;
  for (uint64_t pos = movi.offset; ReadChunkHeader(pos, end, &id, &data);) {
    uint8_t type[4];
    if (id == kList && data.size >= 4 && source_->ReadAt(data.offset, type, 4) &&
        le::Get32(type) == kListRecord) {
      pos = data.offset + 4;  // the group's chunks follow its type
      continue;
    }
    if (IsVideoChunk(id)) frames_.push_back(data);
    pos = data.offset + data.size + (data.size & 1);
  }
}

const uint8_t* AviFileReader::GetFrame(uint32_t n) {
  frame_.clear();
  if (!hasVideo_ || n >= frames_.size()) return nullptr;
  // A dropped frame shows the last frame that has data.
  while (n > 0 && frames_[n].size == 0) --n;
  const Span span = frames_[n];
  if (span.size == 0 || span.size > g_maxFrameBytes) return nullptr;
  if (!TryResize(chunk_, size_t(span.size))) return nullptr;
  if (!source_->ReadAt(span.offset, chunk_.data(), chunk_.size())) return nullptr;
  const bool ok =
      format_.compression == kCompressionMjpeg || format_.compression == kCompressionMjpegLower
          ? DecodeMjpegFrame(chunk_.data(), chunk_.size(), g_maxFrameBytes, &frame_)
          : PackPlainFrame(chunk_.data(), chunk_.size());
  if (!ok) {
    frame_.clear();
    return nullptr;
  }
  return frame_.data();
}

// Plain rows become bottom-up rows after the header and colour table; data of another
// compressor is handed on unchanged for the caller to judge.
bool AviFileReader::PackPlainFrame(const uint8_t* data, size_t size) {
  InfoHeader h = format_;
  h.size = kInfoHeaderBytes;
  const bool plain = h.compression == kCompressionNone;
  const uint32_t rows = uint32_t(h.height < 0 ? -h.height : h.height);
  const uint64_t stride = RowStride(h.width, h.bitCount);
  const uint64_t bytes = plain ? stride * rows : size;
  if (plain && (bytes > size || bytes > g_maxFrameBytes)) return false;
  h.height = int32_t(rows);
  h.imageSize = uint32_t(bytes);
  frame_.clear();
  if (!TryResize(frame_, kInfoHeaderBytes + colors_.size() + bytes)) return false;
  WriteInfoHeader(h, frame_.data());
  std::copy(colors_.begin(), colors_.end(), frame_.begin() + kInfoHeaderBytes);
  uint8_t* bits = frame_.data() + kInfoHeaderBytes + colors_.size();
  if (!plain || format_.height > 0) {
    std::memcpy(bits, data, size_t(bytes));
  } else {
    for (uint32_t y = 0; y < rows; ++y) std::memcpy(bits + (rows - 1 - y) * stride, data + y * stride, size_t(stride));
  }
  return true;
}
