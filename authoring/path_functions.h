// Small path helpers of the authoring plug-in and its private work folder. Folders end
// in '/'; '\' in a given path is taken as a separator too.
#pragma once

#include <string>

#include "vxq/export.h"

// The file name without folder and extension.
VXQ_EXPORT std::string PathBaseName(const std::string& path);
// The extension with its dot, upper-cased / as written ("" when there is none).
VXQ_EXPORT std::string PathExtUpper(const std::string& path);
VXQ_EXPORT std::string PathExt(const std::string& path);
// The folder with its trailing separator ("" for a bare name).
VXQ_EXPORT std::string PathFolder(const std::string& path);
// Whether the path's extension is one of the picture types a series may consist of.
bool IsImageType(const std::string& path);
// The process's current folder with a trailing '/'.
std::string CurrentFolder();
// Appends three blanks, the formatted text (at most 255 characters), two blanks and a
// line end to `text`.
VXQ_EXPORT void AppendInfoLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The work folder of this running program: "<temp>/<program base name>-<process id>/",
// created private (0700) when missing. A folder of that name that is not a real folder
// owned by this user with no access for others is never used: the result is then "".
std::string GetWorkFolder();
// Deletes the files of the work folder, then the folder. Nothing happens when it does
// not exist or is not ours.
void ClearWorkFolder();
// Clears, as ClearWorkFolder does, the work folders that runs of this program left when
// they were killed: ours, a day old, named for a process that no longer exists.
void ClearAbandonedWorkFolders();
