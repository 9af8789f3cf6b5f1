/*
 * Answers version queries from a table compiled into the program, without reading any file. Open
 * decides whether the getters answer at all, so it has to come before them.
 */
#include "app/version_info.h"

#include <cstring>

#include "app/version_data.h"
#include "platform/program_paths.h"

namespace {

struct VersionString {
  const char* name;
  const char* value;
};

constexpr VersionString kStrings[] = {
    {"CompanyName", "CORVANE"},
    {"FileDescription", "VXQVorlex"},
    {"FileVersion", kVersionText},
    {"InternalName", "VXQVorlex"},
    {"OriginalFilename", "VXQVorlex"},
    {"ProductName", "VXQVorlex"},
    {"ProductVersion", kVersionText},
};

}  // namespace

int CVersionInfo::Open(const char* file) {
  // Set afresh on each call: a refused name after a successful Open makes the getters answer empty
  // again.
  loaded_ = !file || !*file || ProgramPath() == file;
  return loaded_ ? 1 : 0;
}

std::string CVersionInfo::GetVersion() const {
  if (!loaded_) return {};
  return kVersionText;
}

const char* CVersionInfo::GetString(const char* name) const {
  if (!loaded_) return "";
  for (const VersionString& entry : kStrings) {
    if (std::strcmp(entry.name, name) == 0) return entry.value;
  }
  return nullptr;
}
