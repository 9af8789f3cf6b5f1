// A QuickTime movie held in memory and written as one self-contained file: the movie
// resource ('moov') first, then the media data ('mdat'), each track's samples in one
// chunk, tracks in order, 32-bit chunk offsets. Big-endian throughout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A four-character code, its first character in the highest byte.
constexpr std::uint32_t FourCC(const char (&code)[5]) {
  return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
         std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// Appends big-endian values to a byte vector.
class BigEndianBytes {
 public:
  explicit BigEndianBytes(std::vector<std::uint8_t>& out) : out_(out) {}
  BigEndianBytes& U8(std::uint32_t v) {
    out_.push_back(std::uint8_t(v));
    return *this;
  }
  BigEndianBytes& U16(std::uint32_t v) { return U8(v >> 8).U8(v); }
  BigEndianBytes& U32(std::uint32_t v) { return U16(v >> 16).U16(v); }
  BigEndianBytes& F32(float v);
  BigEndianBytes& Zeros(std::size_t count) {
    out_.insert(out_.end(), count, 0);
    return *this;
  }
  BigEndianBytes& Append(const std::vector<std::uint8_t>& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // Starts an atom of `type` (its size written by End); returns where it starts.
  std::size_t Begin(std::uint32_t type) {
    const std::size_t at = out_.size();
    U32(0).U32(type);
    return at;
  }
  // Writes the size of the atom started at `at` (up to the current end).
  void End(std::size_t at);

 private:
  std::vector<std::uint8_t>& out_;
};

// One track with its media: the samples of one chunk, all of one sample description.
struct QtTrack {
  std::uint32_t mediaType = 0;    // 'vide', 'qtvr', 'obje'
  std::uint32_t width = 0;        // track size in pixels
  std::uint32_t height = 0;
  std::uint16_t volume = 0;       // 8.8 fixed: 256 is full volume
  std::uint32_t timeScale = 600;  // media time units per second
  std::vector<std::uint8_t> description;  // the one sample description entry
  std::vector<std::uint32_t> sampleSizes;
  std::vector<std::uint32_t> sampleDurations;
  std::vector<std::uint8_t> data;  // the samples, one after the other
  // Track references: type and the referenced track's id (1-based position).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> references;

  std::uint64_t Duration() const;
  void AddSample(const std::uint8_t* bytes, std::size_t size, std::uint32_t duration);
};

struct QtMovie {
  std::uint32_t timeScale = 600;
  std::vector<QtTrack> tracks;
  // User data items: type and data.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> userData;

  std::uint64_t Duration() const;  // of the longest track, in the movie's time scale
};

// One atom of a QT atom container: a leaf holds data, a parent holds children.
struct QtAtom {
  std::uint32_t type = 0;
  std::uint32_t id = 1;
  std::vector<std::uint8_t> data;
  std::vector<QtAtom> children;
};
// A QT atom container: the 12-byte header (ten reserved bytes, lock count 0) and the root
// atom 'sean' (id 1) holding `atoms`. Each atom has a 20-byte header: size, type, id, 0,
// child count, 0.
std::vector<std::uint8_t> QtAtomContainer(const std::vector<QtAtom>& atoms);

// The movie resource ('moov') of `movie` whose media data starts at `dataOffset` in the
// file. Empty when a size or an offset does not fit in 32 bits.
std::vector<std::uint8_t> MovieResource(const QtMovie& movie, std::uint64_t dataOffset);
// Writes the movie as a file: 'moov', then 'mdat'. False when a write fails or the movie
// does not fit in a file of 32-bit offsets.
bool WriteMovieFile(const QtMovie& movie, FILE* file);
