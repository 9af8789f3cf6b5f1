/*
 * Holds the one definition of each process-wide setting, with constant start values that are in
 * place before any global object's constructor runs.
 */
#include "base/settings.h"

int32_t horMov = 0;
uint8_t netMode = 0;
uint8_t netEnable = 1;
uint8_t autoPlayMode = 1;
uint8_t fullscreenMode = 0;
float inertia = 4.0f;
uint8_t mouseVisib = 1;
uint8_t mouseEnabl = 1;
float mouseSens = 1.0f;
float veloStep = 1.0f;
uint8_t barMain = 1;
uint8_t barPlay = 1;
uint8_t barStat = 1;
uint8_t barFram = 1;
uint8_t barMenu = 1;
uint8_t splitWidth = 0;
uint8_t splitScr = 0;
uint8_t debugScr = 0;
uint8_t introShow = 0;
float introTime1 = 3.0f;
// Both path buffers start zero-filled past their text and hold at most 259 characters plus the
// terminator.
char dataFile[kSettingsPathSize] = "";
char helpFile[kSettingsPathSize] = "Main.hlp";
uint8_t localMode = 0;
float scaleUnit = 1.0f;
uint8_t keyEnabl = 1;
uint8_t keyDebug = 0;
uint8_t saveExpand = 1;
int32_t activity = 0;

std::vector<CClientRecord> g_clients;
