// What the program traces about the machine it runs on.
#pragma once

#include <cstdint>

class IMainHost;

struct PhysicalMemory {
  std::uint64_t totalBytes = 0;
  std::uint64_t availableBytes = 0;
};

// Total and available physical memory; zeros when the system does not tell.
PhysicalMemory ReadPhysicalMemory();

// Traces the system description, one line each: program version, operating system,
// processor count, processor name, memory, and (through the host, when there is a
// display) the display.
void TraceSystemDescription(IMainHost* host);
