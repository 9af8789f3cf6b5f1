#include "platform/avi/avi_save_options.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "platform/profile.h"

bool AviSaveOptions(AviCompressOptions* options) {
  const std::string compressor = ProfileGetString("AVI", "Compressor", "DIB");
  if (strcasecmp(compressor.c_str(), "DIB") == 0) {
    options->compressor = AviCompressor::kNone;
  } else if (strcasecmp(compressor.c_str(), "MJPG") == 0) {
    options->compressor = AviCompressor::kMjpeg;
  } else {
    return false;
  }
  options->quality = std::clamp(ProfileGetInt("AVI", "Quality", 90), 1, 100);
  return true;
}
