/*
 * Serialises a movie held in memory as a QuickTime file: the "moov" resource first, then one
 * "mdat" atom with the tracks' data end to end. AddSample gathers a track's bytes, sizes and
 * durations, from which Track writes the sample tables. Offsets in the resource depend on its own
 * length, so WriteMovieFile builds it twice, first to measure it and then with the true offset.
 * Atoms are nested by pairs of Begin and End, where End fills in the size. QtAtomContainer builds
 * a separate structure, a tree of QT atoms, as plain bytes.
 */
#include "authoring/qt_movie_file.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

constexpr std::uint32_t kFixedOne = 0x00010000;  // 16.16 fixed 1.0
// Seconds from 1904-01-01 (QuickTime's epoch) to 1970-01-01.
constexpr std::uint64_t kEpochOffset = 2082844800;
// Track header flags: enabled, in movie, in preview, in poster.
constexpr std::uint32_t kTrackFlags = 15;
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// The identity matrix. The last column is in 2.30 fixed point, unlike the 16.16 of the others, so
// its 1.0 is 0x40000000.
void Matrix(BigEndianBytes& out) {
  out.U32(kFixedOne).U32(0).U32(0).U32(0).U32(kFixedOne).U32(0).U32(0).U32(0).U32(0x40000000);
}

// An empty handler name: a counted string of length 0.
void Handler(BigEndianBytes& out, std::uint32_t componentType, std::uint32_t subtype) {
  const std::size_t at = out.Begin(FourCC("hdlr"));
  out.U32(0).U32(componentType).U32(subtype).U32(0).U32(0).U32(0).U8(0);
  out.End(at);
}

void Track(BigEndianBytes& out, const QtTrack& track, std::uint32_t id, std::uint32_t movieScale,
           std::uint32_t chunkOffset, std::uint32_t now) {
  const std::uint64_t mediaDuration = track.Duration();
  // The track header and edit list count in the movie's time scale, the media header in the
  // track's own: 1500 units at 600 become 2500 at 1000. MovieResource has already refused a time
  // scale of zero.
  const std::uint32_t duration = std::uint32_t(mediaDuration * movieScale / track.timeScale);
  const std::size_t trak = out.Begin(FourCC("trak"));

  std::size_t at = out.Begin(FourCC("tkhd"));
  out.U32(kTrackFlags).U32(now).U32(now).U32(id).U32(0).U32(duration).Zeros(8);
  out.U16(0).U16(0).U16(track.volume).U16(0);  // layer, alternate group, volume
  Matrix(out);
  out.U32(track.width << 16).U32(track.height << 16);
  out.End(at);

  const std::size_t edts = out.Begin(FourCC("edts"));
  at = out.Begin(FourCC("elst"));
  // A single edit that plays the whole media from time 0 at normal rate.
  out.U32(0).U32(1).U32(duration).U32(0).U32(kFixedOne);
  out.End(at);
  out.End(edts);

  if (!track.references.empty()) {
    const std::size_t tref = out.Begin(FourCC("tref"));
    // A target is a track ID, which is the track's position in the movie counted from 1.
    for (const auto& [type, target] : track.references) {
      at = out.Begin(type);
      out.U32(target);
      out.End(at);
    }
    out.End(tref);
  }

  const std::size_t mdia = out.Begin(FourCC("mdia"));
  at = out.Begin(FourCC("mdhd"));
  out.U32(0).U32(now).U32(now).U32(track.timeScale).U32(std::uint32_t(mediaDuration)).U16(0).U16(0);
  out.End(at);
  Handler(out, FourCC("mhlr"), track.mediaType);

  const std::size_t minf = out.Begin(FourCC("minf"));
  if (track.mediaType == FourCC("vide")) {
    at = out.Begin(FourCC("vmhd"));
    out.U32(1).U16(0x40).U16(0x8000).U16(0x8000).U16(0x8000);  // dither copy
    out.End(at);
  } else {
    const std::size_t gmhd = out.Begin(FourCC("gmhd"));
    at = out.Begin(FourCC("gmin"));
    out.U32(0).U16(0x40).U16(0x8000).U16(0x8000).U16(0x8000).U16(0).U16(0);
    out.End(at);
    out.End(gmhd);
  }
  Handler(out, FourCC("dhlr"), FourCC("alis"));
  const std::size_t dinf = out.Begin(FourCC("dinf"));
  const std::size_t dref = out.Begin(FourCC("dref"));
  out.U32(0).U32(1);
  at = out.Begin(FourCC("alis"));
  out.U32(1);  // flag 1: the data is in this file
  out.End(at);
  out.End(dref);
  out.End(dinf);

  const std::size_t stbl = out.Begin(FourCC("stbl"));
  at = out.Begin(FourCC("stsd"));
  // The count is fixed at 1, so the description must hold exactly one complete entry; it is copied
  // as it stands.
  out.U32(0).U32(1).Append(track.description);
  out.End(at);

  // Time to sample: runs of equal durations.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  for (std::uint32_t d : track.sampleDurations) {
    // A new run starts at 0 and is counted up at once: durations 10, 10, 10, 5 become (3, 10) and
    // (1, 5).
    if (runs.empty() || runs.back().second != d) runs.emplace_back(0, d);
    ++runs.back().first;
  }
  at = out.Begin(FourCC("stts"));
  out.U32(0).U32(std::uint32_t(runs.size()));
  for (const auto& [count, d] : runs) out.U32(count).U32(d);
  out.End(at);

  at = out.Begin(FourCC("stsc"));
  // One entry puts all samples in chunk 1, which holds because each track's data is written as one
  // unbroken block.
  out.U32(0).U32(1).U32(1).U32(std::uint32_t(track.sampleSizes.size())).U32(1);
  out.End(at);

  at = out.Begin(FourCC("stsz"));
  // The second zero says there is no common sample size, so a size follows for each sample.
  out.U32(0).U32(0).U32(std::uint32_t(track.sampleSizes.size()));
  for (std::uint32_t size : track.sampleSizes) out.U32(size);
  out.End(at);

  at = out.Begin(FourCC("stco"));
  out.U32(0).U32(1).U32(chunkOffset);
  out.End(at);

  out.End(stbl);
  out.End(minf);
  out.End(mdia);
  out.End(trak);
}

// Writes the atom and its children recursively. Data is written only for a leaf; an atom with
// children has its own data ignored.
void Atom(BigEndianBytes& out, const QtAtom& atom) {
  const std::size_t at = out.Begin(atom.type);
  out.U32(atom.id).U16(0).U16(std::uint32_t(atom.children.size())).U32(0);
  if (atom.children.empty()) out.Append(atom.data);
  for (const QtAtom& child : atom.children) Atom(out, child);
  out.End(at);
}

}  // namespace

std::vector<std::uint8_t> QtAtomContainer(const std::vector<QtAtom>& atoms) {
  std::vector<std::uint8_t> bytes;
  BigEndianBytes out(bytes);
  out.Zeros(10).U16(0);
  Atom(out, QtAtom{FourCC("sean"), 1, {}, atoms});
  return bytes;
}

BigEndianBytes& BigEndianBytes::F32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}

// The size includes the atom's header. The position is an offset, not a pointer, so it survives
// growth of the vector. Inner atoms must be ended before outer ones are added to, or their sizes
// would cover foreign bytes.
void BigEndianBytes::End(std::size_t at) {
  const std::uint32_t size = std::uint32_t(out_.size() - at);
  out_[at] = std::uint8_t(size >> 24);
  out_[at + 1] = std::uint8_t(size >> 16);
  out_[at + 2] = std::uint8_t(size >> 8);
  out_[at + 3] = std::uint8_t(size);
}

// Summed in 64 bits so that MovieResource can detect a total too large for its 32-bit field.
std::uint64_t QtTrack::Duration() const {
  std::uint64_t total = 0;
  for (std::uint32_t d : sampleDurations) total += d;
  return total;
}

void QtTrack::AddSample(const std::uint8_t* bytes, std::size_t size, std::uint32_t duration) {
  data.insert(data.end(), bytes, bytes + size);
  sampleSizes.push_back(std::uint32_t(size));
  sampleDurations.push_back(duration);
}

std::uint64_t QtMovie::Duration() const {
  std::uint64_t longest = 0;
  for (const QtTrack& track : tracks) {
    if (track.timeScale) longest = std::max(longest, track.Duration() * timeScale / track.timeScale);
  }
  return longest;
}

// dataOffset is where the "mdat" atom will start; the sample data follows its 8-byte header.
// Returns an empty vector when a track has no time scale or a duration, count or file position
// would not fit in 32 bits.
std::vector<std::uint8_t> MovieResource(const QtMovie& movie, std::uint64_t dataOffset) {
  std::vector<std::uint8_t> bytes;
  const std::uint64_t duration = movie.Duration();
  std::uint64_t end = dataOffset + 8;
  for (const QtTrack& track : movie.tracks) {
    if (track.timeScale == 0 || track.Duration() > kMax32 || track.sampleSizes.size() > kMax32) return {};
    end += track.data.size();
  }
  if (duration > kMax32 || end > kMax32) return {};
  const std::uint32_t now = std::uint32_t(std::uint64_t(std::time(nullptr)) + kEpochOffset);

  BigEndianBytes out(bytes);
  const std::size_t moov = out.Begin(FourCC("moov"));
  std::size_t at = out.Begin(FourCC("mvhd"));
  out.U32(0).U32(now).U32(now).U32(movie.timeScale).U32(std::uint32_t(duration));
  out.U32(kFixedOne).U16(0x0100).Zeros(10);  // rate 1.0, volume 1.0
  Matrix(out);
  out.Zeros(6 * 4);  // preview, poster, selection and current times
  // The next free track ID, as the tracks use 1 to their count.
  out.U32(std::uint32_t(movie.tracks.size() + 1));
  out.End(at);

  std::uint64_t chunk = dataOffset + 8;
  for (std::size_t i = 0; i < movie.tracks.size(); ++i) {
    Track(out, movie.tracks[i], std::uint32_t(i + 1), movie.timeScale, std::uint32_t(chunk), now);
    // With dataOffset 1000 and tracks of 500 and 300 bytes, the chunks start at 1008 and 1508.
    // WriteMovieFile must write the data in this same order.
    chunk += movie.tracks[i].data.size();
  }
  if (!movie.userData.empty()) {
    const std::size_t udta = out.Begin(FourCC("udta"));
    for (const auto& [type, data] : movie.userData) {
      at = out.Begin(type);
      out.Append(data);
      out.End(at);
    }
    out.End(udta);
  }
  out.End(moov);
  return bytes;
}

bool WriteMovieFile(const QtMovie& movie, FILE* file) {
  // The resource's size does not depend on the offsets it holds.
  const std::size_t resourceSize = MovieResource(movie, 0).size();
  const std::vector<std::uint8_t> resource = MovieResource(movie, resourceSize);
  // A refused movie is caught here, before anything is written to the file.
  if (resource.empty() || resource.size() != resourceSize) return false;
  std::uint64_t dataSize = 8;
  for (const QtTrack& track : movie.tracks) dataSize += track.data.size();
  std::vector<std::uint8_t> header;
  // The size fits in 32 bits, because MovieResource has checked the end of the data against that
  // limit.
  BigEndianBytes(header).U32(std::uint32_t(dataSize)).U32(FourCC("mdat"));
  // A short write returns false with part of the movie already written; the file is left open for
  // the caller.
  if (std::fwrite(resource.data(), 1, resource.size(), file) != resource.size()) return false;
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) return false;
  for (const QtTrack& track : movie.tracks) {
    if (!track.data.empty() && std::fwrite(track.data.data(), 1, track.data.size(), file) != track.data.size()) {
      return false;
    }
  }
  return true;
}
