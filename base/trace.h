// The trace log: printf-style diagnostic lines appended to "trace_<program>.txt" beside
// the program, gated by a process-wide level.
#pragma once

#include <cstdint>
#include <string>

// 0 = off. Set by the settings file, the "MAIN.TRACE" message, or read once from the
// profile value "Trace" of section "Settings".
extern int g_traceLevel;

// Writes one line (the caller's text ends in "\n"). Returns the number of bytes written,
// 0 when tracing is off or the file cannot be opened.
int TraceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The name of a window message ("WM_LBUTTONDOWN"), else "0x%04X" in a buffer that the
// next call overwrites.
const char* GetWindowMessageName(std::uint32_t message);

// Forgets the trace state of the run (profile consulted, file, title, time base) and
// turns tracing off, as at process start.
void ResetTraceForTesting();
