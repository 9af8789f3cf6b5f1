// One picture of the loaded series (its file, size and place in the preview scene) and
// the RGB pixel block that records and the image chooser use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image/image_buf.h"
#include "vxq/export.h"

// width x height pixels of three bytes, rows one after another; the data is owned or
// borrowed from somebody else.
class VXQ_EXPORT RgbBuffer {
 public:
  RgbBuffer() = default;
  RgbBuffer(const RgbBuffer& other) { *this = other; }
  // A copy owns its own pixels of the same size and contents.
  RgbBuffer& operator=(const RgbBuffer& other);
  ~RgbBuffer() = default;

  // Frees owned data; then empty and borrowed.
  void reset();
  // With data: borrows it. Else a non-positive side gives an empty buffer, and a valid
  // size owns width x height x 3 zero bytes. False when that size cannot be had.
  bool resize(std::int32_t width, std::int32_t height, std::uint8_t* data = nullptr);

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t borrowed = 1;
  std::uint8_t* data = nullptr;

 private:
  std::vector<std::uint8_t> owned_;
};

struct ImageRecord {
  ImageRecord() = default;
  // A copy has the texts, numbers and its own pixel buffers; the pictures stay with the
  // source, which owns them (each picture is deleted once).
  ImageRecord(const ImageRecord& other)
      : name(other.name), label(other.label), path(other.path), width(other.width), height(other.height),
        nodeIndex(other.nodeIndex), preview(other.preview) {}
  ImageRecord& operator=(const ImageRecord&) = delete;
  // A moved record takes its pictures along (lists that grow or are reordered keep them).
  ImageRecord(ImageRecord&&) noexcept = default;
  ImageRecord& operator=(ImageRecord&&) noexcept = default;

  std::string name;   // file base name, or the material name for records rebuilt from a scene
  std::string label;  // "Image %02d", 1-based
  std::string path;   // the picture file's full path
  std::unique_ptr<CImageBuf> fullPicture;     // made by the image chooser, may be null
  std::unique_ptr<CImageBuf> reducedPicture;  // may be null
  std::int32_t width = 0;   // after rotation (swapped for an odd rotation)
  std::int32_t height = 0;
  std::int32_t nodeIndex = 0;  // the picture's node in the preview scene
  RgbBuffer preview;
};

using ImageRecords = std::vector<ImageRecord>;
