/*
 * Holds the whole content in memory between reading and writing, so a source that cannot be read,
 * or is empty, ends the copy before the destination is opened.
 */
#include "authoring/file_copy.h"

#include "imaging/data_file.h"

std::optional<std::vector<char>> ReadDataFile(const std::string& from) {
  CDataFile source;
  if (!source.Open(from.c_str(), CDataFile::kModeRead)) return std::nullopt;
  std::vector<char> bytes(source.GetSize());
  if (!bytes.empty() && source.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) {
    return std::nullopt;
  }
  return bytes;
}

CopyResult CopyDataFile(const std::string& from, const std::string& to) {
  const std::optional<std::vector<char>> bytes = ReadDataFile(from);
  if (!bytes) return CopyResult::kNoSource;
  if (bytes->empty()) return CopyResult::kEmptySource;
  CDataFile destination;
  if (!destination.Open(to.c_str(), CDataFile::kModeWrite)) return CopyResult::kNoDestination;
  // Close belongs to the test: a failure that shows only when the file is closed still counts as
  // no destination.
  if (destination.Write(bytes->data(), static_cast<std::uint32_t>(bytes->size())) != bytes->size() ||
      destination.Close() != 0) {
    return CopyResult::kNoDestination;
  }
  return CopyResult::kCopied;
}
