// Base of the image codecs: a codec serves one CImageBuf, reads and writes its data
// file, and frees on release the buffers its ownership flags say it owns.
#pragma once

#include <cstddef>
#include <cstdint>

class CDataFile;
class CImageBuf;
class CPictureRows;

class CImgCodec {
 public:
  // Ownership flags.
  static constexpr uint32_t kOwnsFile = 1;
  static constexpr uint32_t kOwnsPixels = 2;
  static constexpr uint32_t kOwnsPalette = 4;
  static constexpr uint32_t kOwnsExif = 8;
  static constexpr uint32_t kOwnsBuffers = kOwnsPixels | kOwnsPalette | kOwnsExif;

  // Takes kOwnsPixels, kOwnsPalette and kOwnsExif for each of those the image does not
  // have yet: what the codec allocates later belongs to it. Remembers image->file.
  explicit CImgCodec(CImageBuf* image);
  // Release: frees the file (closing it), pixels, palette and EXIF block for each flag
  // set, then nulls the image's file, pixels, palette and EXIF pointers.
  virtual ~CImgCodec();
  CImgCodec(const CImgCodec&) = delete;
  CImgCodec& operator=(const CImgCodec&) = delete;

  // Slot order matters: Load, Save, ReadHeader, SelectFrame. All return 1 or 0; the
  // base versions return 0.
  virtual int Load();        // header and pixels into the image
  virtual int Save();        // the image into the file
  virtual int ReadHeader();  // width, height, bytes per pixel, dpi (and EXIF), no pixels
  virtual int SelectFrame(int32_t frame);
  // Decodes the picture row by row into `rows` instead of the image, keeping no pixels
  // (the header fields and EXIF block are set as by Load). 1 when every row was
  // delivered; 0 on an error, a refusal by `rows`, or (the base version) a codec that
  // cannot deliver its rows in order.
  virtual int LoadRows(CPictureRows& rows);

  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  // Lets go of the image without touching its buffers (they pass to the next codec):
  // only an owned file is freed, and the image's file pointer is nulled when it was
  // that file. Returns the flags held before. The codec is then deleted by the caller.
  uint32_t Detach();

  // Allocates a zero-filled width x height x bytesPerPixel block from the common heap
  // after checking the sizes: null for a non-positive side, a product that overflows
  // or exceeds MaxImageBytes(), or no memory.
  static uint8_t* AllocatePixels(int64_t width, int64_t height, int64_t bytesPerPixel);
  // The same without the zero fill, for a caller that writes every byte itself.
  static uint8_t* AllocateUnclearedPixels(int64_t width, int64_t height, int64_t bytesPerPixel);
  // Whether a width x height x bytesPerPixel block passes those checks.
  static bool PixelsFit(int64_t width, int64_t height, int64_t bytesPerPixel);

 protected:
  // Frees the pixels, palette and EXIF block the flags say the codec owns and nulls the
  // image's pointers to them; what the codec allocates afterwards is its own.
  void ReleaseBuffers();

  CImageBuf* image_;  // the image served
  CDataFile* file_;   // the image's data file at construction
  uint32_t flags_;    // kOwns* bits
};

// Largest pixel block a codec allocates for one image; outside data claiming more is
// refused before any allocation. Settable so tests and fuzzers can lower it.
std::size_t MaxImageBytes();
void SetMaxImageBytes(std::size_t bytes);
