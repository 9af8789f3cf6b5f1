// Copies one file whole through the data-file handle, so either side may be a member of
// an archive.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class CopyResult { kCopied, kNoSource, kEmptySource, kNoDestination };

// The bytes of `from` (a file or an archive member), or nothing when it cannot be read.
std::optional<std::vector<char>> ReadDataFile(const std::string& from);

// Reads `from` whole and writes it to `to`; an empty source writes nothing.
CopyResult CopyDataFile(const std::string& from, const std::string& to);
