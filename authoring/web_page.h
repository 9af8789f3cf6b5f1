// The web page of a saved object and the viewer files beside it: a Java viewer page for
// the object archive, a JavaScript viewer page over the JPEG strip, an embedded QuickTime
// page or an embedded media player page, each with the fallback the alternate format
// chooses (CVXQmain::saveHTML writes it). Names and titles are escaped for the context
// they land in.
#pragma once

#include <string>

// Copies the Java viewer (and the panel pictures while the panel is on) from the program
// folder into `folder`; only for output format 0. Returns 0.
int saveJAR(const std::string& folder);
// Copies the JavaScript viewer (and the panel pictures while the panel is on). Returns 0.
int saveJS(const std::string& folder);
// The page title of the object that `file` names: a project's base name, else the name
// of the pictures' folder, else (pictures in the root) the series name.
std::string PageTitle(const std::string& file);
// Copies `name` from one folder to another (either may be inside an archive). Same path:
// nothing to do. A missing source or an unwritable destination shows its box unless
// quiet. 1 on success, else 0.
int CopyToFolder(const std::string& destination, const std::string& source, const std::string& name, bool quiet);
