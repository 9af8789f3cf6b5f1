// Reads arbitrary bytes as a settings file, then saves a change: every key of a section
// must read back with the same value after the rewrite.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "platform/profile.h"

namespace {

struct Snapshot {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const std::string& section) {
  Snapshot snapshot;
  snapshot.keys = ProfileSectionKeys(section);
  for (const auto& key : snapshot.keys) snapshot.values.push_back(ProfileGetString(section, key));
  return snapshot;
}


}  // namespace

// Every input rewrites the store; durability is not what this target checks, and a sync
// per input would bound the run by the disk. These definitions take the place of the C
// library's for the whole process, the platform library's saves included.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The private folder of the run's settings file, removed at exit.
  static const TempFolder folder("vxq-profile-fuzz-");
  setenv("VXQ_PROFILE_DIR", folder.Path().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(ProfileFilePath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ProfileReload();
  const Snapshot before = Take("Settings");
  const int trace = ProfileGetInt("Settings", "Trace", 0);
  if (!ProfileWriteString("Fuzz", "written/key=[x];", "value")) std::abort();
  ProfileReload();
  if (!(Take("Settings") == before) || ProfileGetInt("Settings", "Trace", 0) != trace) std::abort();
  if (ProfileGetString("fuzz", "WRITTEN/KEY=[X];") != "value") std::abort();
  return 0;
}
