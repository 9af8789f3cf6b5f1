// Copies the members of an archive, as stored (no recompression), into a new archive
// being written. Used by xzFile to build a changed archive beside the old one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class ZipReader;

struct CopiedMembers {
  std::vector<uint8_t> directory;  // their central headers, pointing into the new file
  uint32_t count = 0;              // how many entries those headers describe
};

// Writes to `out` (at its start) the bytes before the archive's data and then, in file
// order, the stored bytes of every member that an entry with keep[i] set refers to: from
// its local header up to the next member or the directory, so data descriptors travel
// with it. A member that several entries share is copied once and stays shared even
// when only some of them are kept. Reads `in` (the archive `reader` describes) in one
// pass. Returns false on a read or write failure or offsets that do not describe
// members before the directory.
bool CopyMembers(const ZipReader& reader, FILE* in, const std::vector<bool>& keep, FILE* out,
                 CopiedMembers& copied);
