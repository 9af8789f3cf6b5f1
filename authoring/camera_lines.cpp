/*
 * Turns the EXIF values a picture carries into labelled lines of text, in the order of a fixed
 * table, leaving out those the picture lacks.
 */
#include "authoring/exif_info.h"
#include "authoring/path_functions.h"

void AppendCameraLines(std::string& text, CExifInfo& exif, const char* trimmed) {
  static const struct {
    const char* name;
    const char* line;
    bool trim;
  } kLines[] = {
      {"Make", "Camera manufacturer     \t:  %s", true},
      {"Model", "Camera model            \t:  %s", true},
      {"Date", "Image date/time         \t:  %s", true},
      {"FocusDistance", "Focus distance          \t:  %s", false},
      {"ExposureTime", "Exposure time           \t:  %s", false},
      {"FocalLength", "Focal length            \t:  %s", false},
      {"Aperture", "Aperture                \t:  %s", false},
      {"BrightnessValue", "Brightness              \t:  %s", false},
      {"FlashUsed", "Flash used              \t:  %s", false},
  };
  for (const auto& line : kLines) {
    const char* value = exif.GetValue(line.name);
    if (!value) continue;
    std::string shown = value;
    if (line.trim) {
      // If every character is in `trimmed`, the search gives npos and the whole copy is erased;
      // the line is then still appended, with an empty value. The trimming works on the copy, so
      // the string held by `exif` stays as it was.
      shown.erase(0, shown.find_first_not_of(trimmed));
      const std::size_t last = shown.find_last_not_of(trimmed);
      shown.erase(last == std::string::npos ? 0 : last + 1);
    }
    AppendInfoLine(text, line.line, shown.c_str());
  }
}
