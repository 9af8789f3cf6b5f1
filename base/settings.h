// Process-wide settings read from the program's and the scenes' settings files.
#pragma once

#include <cstdint>
#include <vector>

// Each setting keeps its fixed default until a settings file line overwrites it.
extern int32_t horMov;        // default 0
extern uint8_t netMode;       // default 0
extern uint8_t netEnable;     // default 1
extern uint8_t autoPlayMode;  // default 1
extern uint8_t fullscreenMode;  // default 0
extern float inertia;         // default 4.0
extern uint8_t mouseVisib;    // default 1
extern uint8_t mouseEnabl;    // default 1
extern float mouseSens;       // default 1.0
extern float veloStep;        // default 1.0
extern uint8_t barMain;       // default 1
extern uint8_t barPlay;       // default 1
extern uint8_t barStat;       // default 1
extern uint8_t barFram;       // default 1
extern uint8_t barMenu;       // default 1
extern uint8_t splitWidth;    // default 0
extern uint8_t splitScr;      // default 0
extern uint8_t debugScr;      // default 0
extern uint8_t introShow;     // default 0
extern float introTime1;      // default 3.0
constexpr int kSettingsPathSize = 260;
extern char dataFile[kSettingsPathSize];  // default empty
extern char helpFile[kSettingsPathSize];  // default "Main.hlp"
extern uint8_t localMode;     // default 0
extern float scaleUnit;       // default 1.0
extern uint8_t keyEnabl;      // default 1
extern uint8_t keyDebug;      // default 0
extern uint8_t saveExpand;    // default 1
extern int32_t activity;      // default 0
// The trace level (key words "trace", "mode") is g_traceLevel of base/trace.h.

// One "client" line: a plug-in stream that start-up registers.
struct CClientRecord {
  char streamName[128];
  char libraryFile[128];
};
static_assert(sizeof(CClientRecord) == 256);

// Every "client" line read so far, in file order; never emptied.
extern std::vector<CClientRecord> g_clients;
