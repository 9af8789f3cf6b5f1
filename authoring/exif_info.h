// Reads the EXIF block of a camera picture (the APP1 segment the JPEG codec keeps) into
// a text of "name  = value" lines, and picks single values from it by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vxq/export.h"

// Tag numbers and names of the printed tags, ending with tag 0.
struct ExifTagName {
  std::uint16_t tag;
  const char* name;
};
extern const ExifTagName ExifTagNames[];

class VXQ_EXPORT CExifInfo {
 public:
  // Largest text the parse builds; longer texts are cut at a line end.
  static constexpr std::size_t kMaxText = 64 * 1024;

  // `block`: the segment as captured (u16 big-endian length, "Exif\0\0", TIFF data), not
  // owned, may be null; `captured`: how many bytes of it exist. The block must outlive
  // the handle. Nothing is parsed until a value is asked for.
  CExifInfo(const std::uint8_t* block, std::size_t captured);
  // A block allocated on the common heap: its block size is what was captured.
  explicit CExifInfo(const std::uint8_t* block);
  ~CExifInfo();
  CExifInfo(const CExifInfo&) = delete;
  CExifInfo& operator=(const CExifInfo&) = delete;

  // The whole text, parsing on first use; null when there is no block or it does not parse.
  const char* GetText();
  // The value of the first line whose name starts with `name` (without case): from the
  // first non-blank after "=" to the line end, trailing blanks removed, at most 255
  // characters, valid until the next call; null when no line matches or there is no text.
  const char* GetValue(const char* name);

  // Steps of the parse, public for the tests of single values.
  int Parse();
  void ProcessDirectory(std::size_t directory, int nesting);
  void FormatValue(const std::uint8_t* value, int type, std::size_t byteCount);
  double ConvertValue(const std::uint8_t* value, int type) const;
  int Get16(const std::uint8_t* p) const;
  std::int32_t Get32s(const std::uint8_t* p) const;
  std::uint32_t Get32u(const std::uint8_t* p) const;
  void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  struct Body;
  std::unique_ptr<Body> body_;
};

// Appends the camera's lines of an information box (maker, model, date, focus distance,
// exposure, focal length, aperture, brightness, flash) for the values the block holds,
// as AppendInfoLine does; the characters in `trimmed` are removed from both ends of the
// maker, model and date.
VXQ_EXPORT void AppendCameraLines(std::string& text, CExifInfo& exif, const char* trimmed);
