/*
 * Holds the shared selections and falls back to 0, which names no record when count is 0.
 */
#include "app/scene_options/remembered_selection.h"

std::uint16_t g_cameraSelection = 0xFFFF;
std::uint16_t g_objectSelection = 0xFFFF;
std::uint16_t g_nodeSelection = 0xFFFF;

std::uint16_t SelectionWithin(std::uint16_t remembered, std::size_t count) {
  return remembered < count ? remembered : 0;
}
