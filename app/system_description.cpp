/*
 * Collects facts about the machine from uname, sysconf and two /proc files and writes them as
 * trace lines. The system, processor and display texts are cut to 256 characters first. A missing
 * system or processor name drops its line, while unreadable memory figures show as 0. The version
 * comes from the profile, so it has to be stored there beforehand.
 */
#include "app/system_description.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/main_host.h"
#include "base/trace.h"
#include "platform/profile.h"

namespace {

// The longest value the description takes from the system.
constexpr std::size_t kValueMax = 256;

std::string Bounded(std::string text) {
  if (text.size() > kValueMax) text.resize(kValueMax);
  return text;
}

// The value of the first "name : value" line of a /proc file, or "".
std::string ProcValue(const char* file, const char* name) {
  std::ifstream in(file);
  std::string line;
  const std::size_t nameLength = std::strlen(name);
  while (std::getline(in, line)) {
    // The name has to match at the start of the line; the colon is then searched behind it, which
    // skips the padding in between.
    if (line.compare(0, nameLength, name) != 0) continue;
    const std::size_t colon = line.find(':', nameLength);
    if (colon == std::string::npos) continue;
    const std::size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

std::uint64_t ProcKilobytes(const char* name) {
  const std::string value = ProcValue("/proc/meminfo", name);
  // strtoull stops at the unit, so "16384 kB" gives 16384 * 1024 = 16777216 bytes; an empty value
  // gives 0.
  return std::strtoull(value.c_str(), nullptr, 10) * 1024u;
}

}  // namespace

PhysicalMemory ReadPhysicalMemory() {
  return {ProcKilobytes("MemTotal"), ProcKilobytes("MemAvailable")};
}

void TraceSystemDescription(IMainHost* host) {
  TraceMessage("Version    : %s\n", ProfileGetString("Settings", "Version").c_str());
  utsname system{};
  if (uname(&system) == 0) {
    TraceMessage("%s", Bounded("Windows    : " + std::string(system.sysname) + " " + system.release + "\n").c_str());
  }
  TraceMessage("Precessors : %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  const std::string processor = Bounded(ProcValue("/proc/cpuinfo", "model name"));
  if (!processor.empty()) TraceMessage("Processor  : %s\n", processor.c_str());
  const PhysicalMemory memory = ReadPhysicalMemory();
  // Shifting by 20 turns bytes into whole mebibytes: 8589934592 becomes 8192.
  TraceMessage("Memory     : total=%dM free=%dM\n", static_cast<int>(memory.totalBytes >> 20),
               static_cast<int>(memory.availableBytes >> 20));
  std::string display;
  int width = 0;
  int height = 0;
  if (host && host->DescribeDisplay(display, width, height)) {
    TraceMessage("Display    : %s (%d*%d)\n", Bounded(display).c_str(), width, height);
  }
}
