// Paths that run through zip archives ("scenes/house.zip/main.xql") and the checks on
// member names before they are used as file names.
#pragma once

#include <string>

// Splits a path at the end of the archive it runs through. On success (1) `path` holds
// the archive's path and `entry` the member name after it; for a path that runs through
// no archive, `entry` is the whole path and `path` is unchanged. Returns 0 when the path
// names an existing folder. Separators are '/' ('\' is accepted as well).
//
// Each '.' is looked at from the left: "../" and "/./" steps and existing dotted folders
// are walked through; at any other '.' followed by a separator, the archive ends at that
// separator. A '.' with no separator after it leaves a plain file path, so a new file
// such as "photo.small.jpg" can be created, and "house.zip/readme" names the member
// "readme" of house.zip.
int SplitArchivePath(std::string& path, std::string& entry);

// 1 when the path opens as a file for reading (folders do not count), else 0.
int FileExists(const char* path);

// Whether an archive member name stays inside a folder when used as a relative file
// name: not empty, not absolute ('/' or '\' first), no drive ("C:"), no ".." step, with
// '/' and '\' both taken as separators.
bool IsSafeMemberName(const std::string& name);
