/*
 * Turns the two profile settings into writer options, leaving the coder for the caller to set.
 */
#include "platform/avi/avi_save_options.h"

#include <algorithm>
#include <string>

#include "platform/ascii_case.h"
#include "platform/profile.h"

bool AviSaveOptions(AviCompressOptions* options) {
  const std::string compressor = ProfileGetString("AVI", "Compressor", "DIB");
  if (AsciiEqualNoCase(compressor, "DIB")) {
    options->compressor = AviCompressor::kNone;
  } else if (AsciiEqualNoCase(compressor, "MJPG")) {
    options->compressor = AviCompressor::kMjpeg;
  } else {
    return false;
  }
  // Out-of-range settings are pulled in: 0 becomes 1, 250 becomes 100.
  options->quality = std::clamp(ProfileGetInt("AVI", "Quality", 90), 1, 100);
  return true;
}
