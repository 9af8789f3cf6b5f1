// An independent walker of QuickTime files for the tests and the fuzz targets: atom
// sizes must nest exactly, and every sample that the sample tables place (chunk offsets,
// samples per chunk, sample sizes) must lie inside the media data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Checks a QuickTime file held in memory in two stages and returns what was found along with the
// first fault. WalkQuickTime first lets Walk recurse through the atoms, recording paths, top-level
// order and sample descriptions. Each trak gathers its sample tables into its own Tables, which
// are turned into offset and size pairs once its children are read. Only after the whole tree has
// passed are those pairs compared with the bounds of the mdat atom. After a fault, the other
// fields keep what was collected before it.
struct QtWalk {
  std::string error;                       // empty when the file is sound
  std::vector<std::string> topLevel;       // types of the top-level atoms in order
  std::map<std::string, int> counts;       // atoms seen by path ("moov.trak.tkhd")
  std::vector<std::vector<std::pair<std::uint64_t, std::uint32_t>>> samples;  // per track: offset, size
  std::vector<std::string> sampleDescriptions;  // per track: the first stsd entry (its bytes)
};

namespace qt_walk_detail {

// Reads a big-endian value; the caller must ensure that four bytes exist from `at`. The uint8_t
// casts keep bytes of 0x80 and above from being sign-extended.
inline std::uint32_t U32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}

struct Tables {
  std::vector<std::uint32_t> offsets, sizes;
  std::vector<std::uint32_t> stscFirst, stscCount;
  std::uint32_t fixedSize = 0;
};

// An atom type missing here is not descended into, so atoms inside it are neither counted nor
// checked. stsd and dref are left out because a count precedes their entries.
inline bool IsContainer(const std::string& type) {
  return type == "moov" || type == "trak" || type == "edts" || type == "mdia" || type == "minf" ||
         type == "dinf" || type == "stbl" || type == "udta" || type == "gmhd" || type == "tref";
}

// Walks the atoms in [begin, end); false with walk.error set on the first fault.
inline bool Walk(const std::string& b, std::size_t begin, std::size_t end, const std::string& parent, QtWalk& walk,
                 Tables* tables) {
  std::size_t at = begin;
  while (at < end) {
    // The comma expression stores the message and then returns false.
    if (end - at < 8) return walk.error = "short atom header in " + parent, false;
    const std::uint32_t size = U32(b, at);
    const std::string type = b.substr(at + 4, 4);
    // Comparing with the remaining length avoids an overflow in at + size. The minimum of 8 also
    // guarantees that the loop advances.
    if (size < 8 || size > end - at) return walk.error = "atom " + type + " of size " + std::to_string(size) +
                                                         " does not fit in " + parent, false;
    const std::string path = parent.empty() ? type : parent + "." + type;
    ++walk.counts[path];
    if (parent.empty()) walk.topLevel.push_back(type);
    const std::size_t body = at + 8, stop = at + size;
    if (type == "trak") {
      Tables own;
      // The tables are resolved after the recursion, so their order inside the track does not
      // matter.
      if (!Walk(b, body, stop, path, walk, &own)) return false;
      std::vector<std::pair<std::uint64_t, std::uint32_t>> placed;
      std::size_t sample = 0;
      for (std::size_t chunk = 0; chunk < own.offsets.size(); ++chunk) {
        std::uint32_t perChunk = 0;
        for (std::size_t e = 0; e < own.stscFirst.size(); ++e) {
          // The last entry that starts at or before this 1-based chunk wins, which relies on
          // ascending entries. With entries (1, 3) and (3, 1) and four chunks, the chunks hold 3,
          // 3, 1 and 1 samples.
          if (own.stscFirst[e] <= chunk + 1) perChunk = own.stscCount[e];
        }
        std::uint64_t offset = own.offsets[chunk];
        for (std::uint32_t k = 0; k < perChunk; ++k, ++sample) {
          const std::uint32_t s = own.fixedSize ? own.fixedSize : sample < own.sizes.size() ? own.sizes[sample] : 0;
          if (!own.fixedSize && sample >= own.sizes.size()) return walk.error = "more samples than sizes", false;
          placed.emplace_back(offset, s);
          offset += s;
        }
      }
      if (!own.fixedSize && sample != own.sizes.size()) return walk.error = "samples left outside chunks", false;
      walk.samples.push_back(std::move(placed));
    } else if (IsContainer(type)) {
      // Passing `tables` on lets atoms nested several containers deep fill the tables of their
      // enclosing trak.
      if (!Walk(b, body, stop, path, walk, tables)) return false;
    } else if (type == "stsd" || type == "dref") {
      if (size < 16) return walk.error = type + " too short", false;
      const std::uint32_t count = U32(b, body + 4);
      std::size_t entry = body + 8;
      for (std::uint32_t i = 0; i < count; ++i) {
        // `entry` never passes `stop`, so the unsigned subtraction cannot wrap.
        if (stop - entry < 8 || U32(b, entry) < 8 || U32(b, entry) > stop - entry) {
          return walk.error = "bad entry in " + type, false;
        }
        if (type == "stsd" && i == 0) walk.sampleDescriptions.push_back(b.substr(entry, U32(b, entry)));
        entry += U32(b, entry);
      }
      if (entry != stop) return walk.error = type + " entries do not fill it", false;
    } else if (tables && (type == "stco" || type == "stsz" || type == "stsc")) {
      if (size < 16) return walk.error = type + " too short", false;
      std::uint32_t count = U32(b, body + 4);
      std::size_t first = body + 8;
      if (type == "stsz") {
        if (size < 20) return walk.error = "stsz too short", false;
        tables->fixedSize = U32(b, body + 4);
        count = U32(b, body + 8);
        first = body + 12;
        // A fixed size means no per-sample list follows, so the atom must end right here.
        if (tables->fixedSize) count = 0;
      }
      const std::size_t width = type == "stsc" ? 12 : 4;
      // The product is taken in 64 bits so that a huge count cannot wrap to a matching size. An
      // stsc with 2 entries needs 24 bytes after its first 16, so its size must be 40.
      if (std::uint64_t(count) * width != stop - first) return walk.error = type + " count does not match its size", false;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = first + i * width;
        if (type == "stco") tables->offsets.push_back(U32(b, e));
        if (type == "stsz") tables->sizes.push_back(U32(b, e));
        if (type == "stsc") {
          tables->stscFirst.push_back(U32(b, e));
          tables->stscCount.push_back(U32(b, e + 4));
        }
      }
    }
    at = stop;
  }
  return true;
}

}  // namespace qt_walk_detail

// Walks a whole QuickTime file.
inline QtWalk WalkQuickTime(const std::string& bytes) {
  QtWalk walk;
  if (!qt_walk_detail::Walk(bytes, 0, bytes.size(), "", walk, nullptr)) return walk;
  // The media data's payload: every placed sample lies inside it.
  std::uint64_t dataBegin = 0, dataEnd = 0;
  // Stepping by raw sizes relies on the successful Walk above: a size of 0 would loop forever.
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += qt_walk_detail::U32(bytes, at)) {
    if (bytes.compare(at + 4, 4, "mdat") == 0) {
      dataBegin = at + 8;
      dataEnd = at + qt_walk_detail::U32(bytes, at);
    }
  }
  for (const auto& track : walk.samples) {
    for (const auto& [offset, size] : track) {
      // Offsets count from the start of the file. Without an mdat both bounds stay 0, so any
      // sample that has bytes fails.
      if (offset < dataBegin || offset + size > dataEnd) {
        walk.error = "sample at " + std::to_string(offset) + " outside the media data";
        return walk;
      }
    }
  }
  return walk;
}
