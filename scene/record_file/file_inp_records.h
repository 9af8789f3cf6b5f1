// The scene record file ("main.xql"): a plain sequence of records, each a u8 tag length,
// the tag (a relative bus path), an s32 little-endian data length and the data. A record
// with data length 0 enters its tag as a context; a tag of n dots leaves n levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDataFile;

// The record file's member name inside a scene archive.
inline constexpr const char* kSceneRecordMember = "main.xql";

struct SceneRecord {
  std::string tag;
  // The data length as read; data holds that many bytes when the record is whole.
  std::int32_t length = 0;
  std::vector<std::uint8_t> data;
};

enum class SceneRecordStatus {
  kRecord,   // a whole record was read
  kEnd,      // no tag length byte is left: the file ends cleanly
  kDamaged,  // short tag, short or negative length, data past the end of the file
};

// Reads the next record from `file`, which holds `bytesLeft` more bytes; counts what it
// consumes off `bytesLeft`. A data length beyond the bytes left or beyond `maxLength` is
// damage, found before anything is allocated. On damage `record` keeps the tag and
// length as far as read.
SceneRecordStatus ReadSceneRecord(CDataFile& file, std::uint32_t& bytesLeft, std::uint32_t maxLength,
                                  SceneRecord& record);

// Writes one record; false when the file took fewer bytes. Tags longer than 255
// characters are cut (bus paths never are).
bool WriteSceneRecord(CDataFile& file, const std::string& tag, const void* data,
                      std::int32_t length);

// Appends one record to a byte vector, the same bytes WriteSceneRecord writes.
void AppendSceneRecord(std::vector<std::uint8_t>& out, const std::string& tag,
                       const void* data, std::int32_t length);
