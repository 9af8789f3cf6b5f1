#include "authoring/file_copy.h"

#include <vector>

#include "imaging/data_file.h"

CopyResult CopyDataFile(const std::string& from, const std::string& to) {
  CDataFile source;
  if (!source.Open(from.c_str(), CDataFile::kModeRead)) return CopyResult::kNoSource;
  std::vector<char> bytes(source.GetSize());
  if (bytes.empty()) return CopyResult::kEmptySource;
  if (source.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) {
    return CopyResult::kNoSource;
  }
  CDataFile destination;
  if (!destination.Open(to.c_str(), CDataFile::kModeWrite)) return CopyResult::kNoDestination;
  if (destination.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size() ||
      destination.Close() != 0) {
    return CopyResult::kNoDestination;
  }
  return CopyResult::kCopied;
}
