// The records the Scene Options pages showed last, kept for the whole process (they
// outlive the sheet and apply to whatever desk is current next time); 0xFFFF until a
// page sets them.
#pragma once

#include <cstddef>
#include <cstdint>

extern std::uint16_t g_cameraSelection;
extern std::uint16_t g_objectSelection;
extern std::uint16_t g_nodeSelection;

// `remembered` when it names one of `count` records, else record 0: a later scene may
// hold fewer records than the one the selection was made in, and 0xFFFF names none.
std::uint16_t SelectionWithin(std::uint16_t remembered, std::size_t count);
