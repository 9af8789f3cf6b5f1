// Copies one file whole through the data-file handle, so either side may be a member of
// an archive.
#pragma once

#include <string>

enum class CopyResult { kCopied, kNoSource, kEmptySource, kNoDestination };

// Reads `from` whole and writes it to `to`; an empty source writes nothing.
CopyResult CopyDataFile(const std::string& from, const std::string& to);
