// A series' frames coded as one JPEG picture straight from the block they were made in
// (the frames one above the other), either as they lie or side by side, each frame then
// centred on a page of its own. The block's pages are handed back to the system as the
// coder takes their rows in, so the coded picture's coefficients (which the coder keeps
// whole to fit its Huffman tables) take the frames' place instead of adding to them.
#pragma once

#include <cstdint>
#include <vector>

#include "vxq/scene_records.h"

struct FrameStrip {
  std::uint8_t* frames = nullptr;  // count frames of width x height R, G, B
  int width = 0, height = 0, count = 0;
  bool sideBySide = false;  // else stacked
  int pageWidth = 0;        // side by side: each frame's page, at least its width
  color page{};             // side by side: the pages' colour beside the frames
};

// Codes `strip` at `quality` into `jpeg`; false (jpeg empty) when it cannot. The
// frames' bytes are gone afterwards, whatever the outcome.
bool EncodeFrameStrip(const FrameStrip& strip, int quality, std::vector<std::uint8_t>* jpeg);
