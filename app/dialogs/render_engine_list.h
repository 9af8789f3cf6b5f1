// The render plug-ins (".dlr" files) beside the program, as the render-engine dialog
// lists them: each library is loaded just long enough to read its descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Engines older than this version are not offered.
constexpr std::uint16_t kOldestListedRenderVersion = 0x500;

struct RenderEngineRecord {
  std::string title;        // the file's name without extension
  std::string file;         // its full path
  std::string description;  // IRenderDesc::GetRenderDescription
  std::string version;      // "major . minor" of IRenderDesc::GetRenderVersion
};

// "%d . %d" of the high and the low byte of `version`.
std::string RenderVersionText(std::uint16_t version);

// Every usable engine in `folder` (ending in '/'), by file name. A library that does not
// load, has no GetRenderDesc, returns no descriptor or is older than
// kOldestListedRenderVersion is left out without a word.
std::vector<RenderEngineRecord> FindRenderEngines(const std::string& folder);

// The engine to preselect: the one whose file is `storedFile` exactly, else the last
// whose file contains the stored file's base name (without folder and extension), else
// the first. -1 for an empty list. `exact` tells whether the stored file itself was found.
int PreselectRenderEngine(const std::vector<RenderEngineRecord>& engines, const std::string& storedFile,
                          bool* exact);
