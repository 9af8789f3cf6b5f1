// Finds files that scenes and lists name with a different letter case or with '\' as the
// folder separator: each name that does not exist as written is matched without case
// against the entries of its folder.
#pragma once

#include <string>
#include <string_view>

// `relative` (components separated by '/' or '\') resolved inside `folder` (empty: the
// working folder; otherwise ending in '/'). Each component is taken as written when it
// exists, else the first entry of its folder equal to it without regard to ASCII case.
// A component that matches nothing is kept as written, so the result then names a file
// that does not exist (or a member inside an archive, which the data-file layer opens).
std::string FindFileIgnoringCase(const std::string& folder, std::string_view relative);
