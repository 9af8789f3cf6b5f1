// The compression of new AVI clips, as the user set it: the profile's "AVI" section,
// key "Compressor" ("DIB" for full uncompressed frames, the default, or "MJPG" for
// Motion-JPEG) and key "Quality" (Motion-JPEG quality 1-100, default 90). The GUI's
// compression dialog edits these settings; batch runs and tests read them without
// asking anything.
#pragma once

#include "platform/avi/avi_writer.h"

// Fills `options` from the settings. false when "Compressor" names no known compressor.
bool AviSaveOptions(AviCompressOptions* options);
