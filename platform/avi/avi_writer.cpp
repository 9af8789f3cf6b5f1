/*
 * Builds the file front to back in the sink: a header block, the frame chunks, then the index.
 * CreateStream comes first, then MakeCompressedStream if wanted, SetFormat, the frames in order
 * and Complete. MakeCompressedStream has to precede SetFormat, which derives the stored format
 * from the compressor. A nonzero moviList_ tells later calls that the headers went out. end_ is
 * where the next chunk goes, and it moves together with index_ only after a frame is wholly
 * written, so the sizes BuildHeaders computes from them agree.
 */
#include "platform/avi/avi_writer.h"

#include <algorithm>

#include "platform/avi/avi_format.h"
#include "platform/avi/avi_io.h"
#include "platform/le_bytes.h"

using namespace avi;

namespace {

// Layout of the headers written: RIFF, hdrl list, avih, strl list, strh, strf, then the
// movi list at 172 + the format's size.
constexpr uint64_t kHeaderListAt = kListHeaderBytes;
constexpr uint64_t kMainHeaderAt = kHeaderListAt + kListHeaderBytes;
constexpr uint64_t kStreamListAt = kMainHeaderAt + kChunkHeaderBytes + kMainHeaderBytes;
constexpr uint64_t kStreamHeaderAt = kStreamListAt + kListHeaderBytes;
constexpr uint64_t kStreamFormatAt = kStreamHeaderAt + kChunkHeaderBytes + kStreamHeaderBytes;
// The sum runs 12 + 12 = 24 for the main header, + 8 + 56 = 88 for the stream list, + 12 = 100 for
// the stream header, + 8 + 56 = 164.
static_assert(kStreamFormatAt == 164, "fixed header block");

// A RIFF file counts its sizes in 32 bits.
constexpr uint64_t kMaxFileBytes = UINT32_MAX;

// An 8-bit format with 256 colours takes 40 + 1024 = 1064 bytes, which puts the movi list at 172 +
// 1064 = 1236.
uint32_t StoredFormatBytes(const InfoHeader& stored) {
  return uint32_t(kInfoHeaderBytes + stored.colorsUsed * kColorEntryBytes);
}

// Fills in the eight header bytes only; `out` must already reach past them. The size leaves those
// eight bytes out.
void PutChunk(std::vector<uint8_t>& out, uint64_t at, uint32_t id, uint64_t size) {
  le::Put32(out.data() + at, id);
  le::Put32(out.data() + at + 4, uint32_t(size));
}

// Unlike the header, the four type bytes count towards the list's size, so the caller includes
// them.
void PutList(std::vector<uint8_t>& out, uint64_t at, uint32_t type, uint64_t size) {
  PutChunk(out, at, kList, size);
  le::Put32(out.data() + at + 8, type);
}

}  // namespace

// Anything ending past the 32-bit limit is refused before the sink sees it, so the offsets and
// sizes stored later fit their fields.
bool AviFileWriter::Put(uint64_t offset, const void* data, size_t n) {
  return offset + n <= kMaxFileBytes && sink_->WriteAt(offset, data, n);
}

bool AviFileWriter::CreateStream(const AviStreamInfo& info) {
  // BuildHeaders divides by both rate and scale, so neither may be zero.
  if (hasStream_ || info.rate == 0 || info.scale == 0) return false;
  info_ = info;
  hasStream_ = true;
  return true;
}

bool AviFileWriter::MakeCompressedStream(const AviCompressOptions& options) {
  if (!hasStream_ || !index_.empty()) return false;
  if (options.compressor == AviCompressor::kMjpeg && options.coder == nullptr) return false;
  options_ = options;
  options_.quality = std::clamp(options.quality, 1, 100);
  return true;
}

bool AviFileWriter::SetFormat(const uint8_t* format, size_t bytes) {
  if (!hasStream_ || !index_.empty() || bytes < kInfoHeaderBytes) return false;
  const InfoHeader h = ReadInfoHeader(format);
  const bool knownDepth = h.bitCount == 8 || h.bitCount == 16 || h.bitCount == 24 || h.bitCount == 32;
  if (h.size != kInfoHeaderBytes || h.width <= 0 || h.height == 0 || h.height == INT32_MIN ||
      h.compression != kCompressionNone || !knownDepth) {
    return false;
  }
  // For 8 bits a count of 0 means the full 256 entries. At other depths the count becomes 0 and a
  // table passed along is ignored.
  const uint64_t colors = h.bitCount == 8 ? (h.colorsUsed != 0 ? h.colorsUsed : kMaxColors) : 0;
  if (colors > kMaxColors || bytes < kInfoHeaderBytes + colors * kColorEntryBytes) return false;
  format_ = h;
  format_.colorsUsed = uint32_t(colors);
  colors_.assign(format + kInfoHeaderBytes, format + kInfoHeaderBytes + colors * kColorEntryBytes);
  stored_ = format_;
  stored_.imageSize = uint32_t(RowStride(h.width, h.bitCount) * uint64_t(h.height < 0 ? -int64_t(h.height) : h.height));
  if (options_.compressor == AviCompressor::kMjpeg) {
    // Decoded Motion-JPEG frames are 24-bit pictures.
    stored_.compression = kCompressionMjpeg;
    stored_.bitCount = 24;
    // stored_ describes the picture that decoding yields, so its height is positive; format_ keeps
    // the sign and goes to the coder, which needs it to read the rows.
    stored_.height = h.height < 0 ? -h.height : h.height;
    stored_.imageSize = uint32_t(RowStride(h.width, 24) * uint64_t(stored_.height));
    stored_.colorsUsed = 0;
    stored_.colorsImportant = 0;
    // The coder looks every index up: indices past a short table read zero entries.
    if (h.bitCount == 8) colors_.resize(kMaxColors * kColorEntryBytes, 0);
  }
  moviList_ = kStreamFormatAt + kChunkHeaderBytes + StoredFormatBytes(stored_);
  end_ = moviList_ + kListHeaderBytes;
  // The headers go first, so the file grows front to back; Complete() fills them in.
  std::vector<uint8_t> headers;
  BuildHeaders(&headers);
  if (!Put(0, headers.data(), headers.size())) {
    // Back to zero, so that WriteKeyFrame and Complete refuse to run without headers in the file.
    moviList_ = 0;
    return false;
  }
  return true;
}

bool AviFileWriter::WriteKeyFrame(uint32_t frame, const uint8_t* bits, size_t bytes) {
  // The frame number must equal the count already written: no gaps, repeats or rewrites.
  if (moviList_ == 0 || frame != index_.size()) return false;
  const uint64_t rows = uint64_t(format_.height < 0 ? -int64_t(format_.height) : format_.height);
  if (bytes != RowStride(format_.width, format_.bitCount) * rows) return false;
  const uint8_t* data = bits;
  size_t size = bytes;
  uint16_t type = kTypeUncompressed;
  if (options_.compressor == AviCompressor::kMjpeg) {
    if (!options_.coder(format_, colors_.data(), bits, options_.quality, &scratch_)) return false;
    data = scratch_.data();
    size = scratch_.size();
    type = kTypeCompressed;
  }
  uint8_t head[kChunkHeaderBytes];
  le::Put32(head, VideoChunkId(0, type));
  le::Put32(head + 4, uint32_t(size));
  const uint8_t pad = 0;
  const uint64_t at = end_;
  // The chunk starts at end_, over any index an earlier Complete() put there. On failure end_ and
  // index_ stay as they were, so the same frame number can be tried again at the same place.
  if (!Put(at, head, sizeof head) || !Put(at + kChunkHeaderBytes, data, size) ||
      ((size & 1) && !Put(at + kChunkHeaderBytes + size, &pad, 1))) {
    return false;
  }
  // Offsets count from the movi type, eight bytes into the list. The first frame's chunk starts at
  // moviList_ + 12 and so gets offset 4.
  index_.push_back(Entry{uint32_t(at - (moviList_ + kChunkHeaderBytes)), uint32_t(size)});
  largest_ = std::max(largest_, uint32_t(size));
  // Chunks start at even offsets: 5 data bytes advance end_ by 8 + 5 + 1 = 14, while the recorded
  // size stays 5.
  end_ = at + kChunkHeaderBytes + size + (size & 1);
  return true;
}

void AviFileWriter::BuildHeaders(std::vector<uint8_t>* out) const {
  std::vector<uint8_t>& h = *out;
  h.assign(moviList_ + kListHeaderBytes, 0);
  const uint32_t frames = uint32_t(index_.size());
  const uint32_t bufferSize = std::max(info_.suggestedBufferSize, largest_);
  // The index is counted in before it is written, so the RIFF size holds true only once Complete()
  // has put it at end_.
  const uint64_t fileEnd = end_ + kChunkHeaderBytes + uint64_t(frames) * kIndexEntryBytes;

  PutChunk(h, 0, kRiff, fileEnd - kChunkHeaderBytes);
  le::Put32(h.data() + 8, kFormAvi);
  PutList(h, kHeaderListAt, kListHeaders, moviList_ - kHeaderListAt - kChunkHeaderBytes);

  MainHeader main;
  // 30 frames per second give 33333 microseconds; a rate of 30000 over a scale of 1001 gives
  // 33366. The product is taken in 64 bits because a large scale would overflow 32.
  main.microSecPerFrame = uint32_t(uint64_t(1000000) * info_.scale / info_.rate);
  main.maxBytesPerSec = uint32_t(std::min<uint64_t>(UINT32_MAX, uint64_t(largest_) * info_.rate / info_.scale));
  main.flags = kMainHasIndex;
  main.totalFrames = frames;
  main.streams = 1;
  main.suggestedBufferSize = bufferSize;
  main.width = uint32_t(stored_.width);
  main.height = uint32_t(stored_.height < 0 ? -stored_.height : stored_.height);
  PutChunk(h, kMainHeaderAt, kMainHeader, kMainHeaderBytes);
  WriteMainHeader(main, h.data() + kMainHeaderAt + kChunkHeaderBytes);

  PutList(h, kStreamListAt, kListStream, moviList_ - kStreamListAt - kChunkHeaderBytes);
  StreamHeader stream;
  stream.type = kStreamVideo;
  stream.handler = options_.compressor == AviCompressor::kMjpeg ? kCompressionMjpeg : kHandlerDib;
  stream.scale = info_.scale;
  stream.rate = info_.rate;
  stream.length = frames;
  stream.suggestedBufferSize = bufferSize;
  // The field counts in hundredths, so quality 90 is stored as 9000; all ones stands for the
  // default quality.
  stream.quality = options_.compressor == AviCompressor::kMjpeg ? uint32_t(options_.quality) * 100 : UINT32_MAX;
  stream.frameLeft = info_.frameLeft;
  stream.frameTop = info_.frameTop;
  stream.frameRight = info_.frameRight;
  stream.frameBottom = info_.frameBottom;
  PutChunk(h, kStreamHeaderAt, kStreamHeader, kStreamHeaderBytes);
  WriteStreamHeader(stream, h.data() + kStreamHeaderAt + kChunkHeaderBytes);

  PutChunk(h, kStreamFormatAt, kStreamFormat, StoredFormatBytes(stored_));
  WriteInfoHeader(stored_, h.data() + kStreamFormatAt + kChunkHeaderBytes);
  // With Motion-JPEG colors_ may still hold the coder's table, but colorsUsed is 0 and the header
  // has no room for it. Otherwise the two sizes match.
  if (stored_.colorsUsed != 0) {
    std::copy(colors_.begin(), colors_.end(), h.begin() + kStreamFormatAt + kChunkHeaderBytes + kInfoHeaderBytes);
  }
  // The movi list's size counts its type and the frame chunks.
  PutList(h, moviList_, kListMovie, end_ - moviList_ - kChunkHeaderBytes);
}

// Rewrites the header block with the final sizes, then puts the index behind the last frame. end_
// is not moved past the index, so further frames can follow.
bool AviFileWriter::Complete() {
  if (moviList_ == 0) return false;
  std::vector<uint8_t> bytes;
  BuildHeaders(&bytes);
  if (!Put(0, bytes.data(), bytes.size())) return false;
  bytes.assign(kChunkHeaderBytes + index_.size() * kIndexEntryBytes, 0);
  PutChunk(bytes, 0, kIndex, index_.size() * kIndexEntryBytes);
  for (size_t i = 0; i < index_.size(); ++i) {
    const IndexEntry e{VideoChunkId(0, options_.compressor == AviCompressor::kMjpeg ? kTypeCompressed : kTypeUncompressed),
                       kIndexKeyFrame, index_[i].offset, index_[i].size};
    WriteIndexEntry(e, bytes.data() + kChunkHeaderBytes + i * kIndexEntryBytes);
  }
  return Put(end_, bytes.data(), bytes.size());
}
