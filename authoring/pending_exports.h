// What saving and the picture exports call from the exports that follow (the QuickTime
// VR object movie writer and the web pages). Until they are built each call fails with
// a box naming what is missing, so no save reports success without its output.
#pragma once

#include <cstdint>

// Writes a QuickTime VR object movie of `frames` frames stacked in the RGB strip
// (width x height). 1 on success, 0 on failure.
int WriteObjectMovie(const char* path, const std::uint8_t* strip, int width, int height, int pageWidth,
                     int pageHeight, int frames, int quality, float zoom);
// Writes the web page of a saved object (preview: "preview.html" beside it). 0, or the
// box result of a failure.
int saveHTML(const char* path, int preview);
