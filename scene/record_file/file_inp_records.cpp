/*
 * Reads and writes single scene records on a data file, and builds the same bytes in memory. Both
 * writers take their header from RecordHeader, which keeps file and vector output identical. The
 * reader draws its bytes through ReadBytes, which charges them to the caller's bytesLeft, so one
 * counter has to be passed along from record to record.
 */
#include "scene/record_file/file_inp_records.h"

#include <algorithm>
#include <cstring>

#include "imaging/data_file.h"
#include "platform/le_bytes.h"

namespace {

constexpr std::size_t kMaxTagLength = 255;

std::uint32_t ReadBytes(CDataFile& file, std::uint32_t& bytesLeft, void* dst, std::uint32_t n) {
  // The request is capped at bytesLeft, so asking for 4 bytes with 3 left yields at most 3, and
  // the caller sees the shortfall in the returned count.
  const std::uint32_t got = file.Read(dst, std::min(n, bytesLeft));
  bytesLeft -= got;
  return got;
}

// The header of a record: tag length, tag, data length (little-endian).
std::vector<std::uint8_t> RecordHeader(const std::string& tag, std::int32_t length) {
  const std::size_t tagLength = std::min(tag.size(), kMaxTagLength);
  std::vector<std::uint8_t> header;
  header.reserve(1 + tagLength + 4);
  // The cut length is stored, not tag.size(): a tag of 300 characters gets the byte 255 and 255
  // characters, so the reader stays in step.
  header.push_back(static_cast<std::uint8_t>(tagLength));
  header.insert(header.end(), tag.begin(), tag.begin() + tagLength);
  std::uint8_t lengthBytes[4];
  le::Put32(lengthBytes, static_cast<std::uint32_t>(length));
  header.insert(header.end(), lengthBytes, lengthBytes + 4);
  return header;
}

}  // namespace

SceneRecordStatus ReadSceneRecord(CDataFile& file, std::uint32_t& bytesLeft, std::uint32_t maxLength,
                                  SceneRecord& record) {
  record.tag.clear();
  record.length = 0;
  std::uint8_t tagLength = 0;
  if (ReadBytes(file, bytesLeft, &tagLength, 1) != 1) return SceneRecordStatus::kEnd;

  char tag[kMaxTagLength];
  // A one-byte length is at most 255, so the tag always fits the array; it has no terminator, and
  // assign takes the count instead.
  const std::uint32_t tagRead = ReadBytes(file, bytesLeft, tag, tagLength);
  record.tag.assign(tag, tagRead);
  if (tagRead != tagLength) return SceneRecordStatus::kDamaged;

  std::uint8_t lengthBytes[4];
  if (ReadBytes(file, bytesLeft, lengthBytes, 4) != 4) return SceneRecordStatus::kDamaged;
  const std::uint32_t raw = le::Get32(lengthBytes);
  record.length = static_cast<std::int32_t>(raw);
  // A raw length of 0xFFFFFFFF reads as -1 and is refused here.
  if (record.length < 0 || raw > bytesLeft || raw > maxLength) return SceneRecordStatus::kDamaged;

  record.data.resize(raw);
  if (raw > 0 && ReadBytes(file, bytesLeft, record.data.data(), raw) != raw) return SceneRecordStatus::kDamaged;
  return SceneRecordStatus::kRecord;
}

bool WriteSceneRecord(CDataFile& file, const std::string& tag, const void* data,
                      std::int32_t length) {
  const std::vector<std::uint8_t> header = RecordHeader(tag, length);
  if (file.Write(header.data(), static_cast<std::uint32_t>(header.size())) != header.size()) return false;
  // With no length, data is never touched, so it may be null, as in the dot records of
  // RecordMessage.
  if (length <= 0) return true;
  return file.Write(data, static_cast<std::uint32_t>(length)) == static_cast<std::uint32_t>(length);
}

void AppendSceneRecord(std::vector<std::uint8_t>& out, const std::string& tag, const void* data,
                       std::int32_t length) {
  const std::vector<std::uint8_t> header = RecordHeader(tag, length);
  out.insert(out.end(), header.begin(), header.end());
  if (length > 0) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + length);
  }
}
