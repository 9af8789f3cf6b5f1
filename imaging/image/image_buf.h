// One raster image in memory and the single entry to the image files of the system:
// opening attaches the codec of the file's format, loading caps the size to what the
// machine's memory allows, saving picks the format from the target's name or the image.
#pragma once

#include <cstdint>

class CDataFile;
class CImgCodec;
class CPictureRows;

// Format numbers; stored in settings and passed between modules, so the values are fixed.
enum ImageFormat : int32_t {
  kImageFormatNone = 0,
  kImageFormatTiff = 1,
  kImageFormatGif = 2,
  kImageFormatBmp = 3,
  kImageFormatJpeg = 4,
  kImageFormatTga = 5,
  kImageFormatAvi = 6,
  kImageFormatHtml = 7,   // placeholder codec: every operation fails
  kImageFormatVideo = 8,  // placeholder codec: every operation fails
  kImageFormatTwain = 9,  // no codec; scanner images arrive another way
};

class CImageBuf {
 public:
  // ConvertFrom flags.
  static constexpr uint32_t kConvertFlip = 0x2;        // turn the rows upside down
  static constexpr uint32_t kConvertSwapRedBlue = 0x4; // exchange bytes 0 and 2 of each pixel
  static constexpr uint32_t kConvertBoxAverage = 0x10; // average boxes when shrinking
  // Size of a palette: 256 entries of R, G, B.
  static constexpr uint32_t kPaletteBytes = 768;

  CImageBuf();   // empty, no codec
  ~CImageBuf();  // Reset
  CImageBuf(const CImageBuf&) = delete;
  CImageBuf& operator=(const CImageBuf&) = delete;

  // Releases the codec (and with it what the codec owns), then empties every field:
  // quality 100, frames 1, everything else 0 or null.
  void Reset();
  // Attaches a codec for the named file without reading pixels. 1, or 0 (image reset).
  int Open(const char* name);
  // Attaches a codec for an open data file, or, with null, for a new owned data file on
  // `name`; the format comes from the content. 1, or 0 (image reset).
  int OpenData(CDataFile* file, const char* name);
  // Open, then the codec's ReadHeader and the size cap (no pixels). 1 or 0.
  int ReadHeaderOnly(const char* name);
  // Open / OpenData("") then the codec's Load and the size cap. 1 only when Load succeeded.
  int LoadFromFile(const char* name);
  int LoadFromData(CDataFile* file);
  // Open, then the codec's LoadRows: the picture's rows go to `rows`, the image keeps
  // none. 1 only when every row was delivered; 0 also for a format that cannot stream
  // (the caller then loads the picture whole).
  int LoadRowsFromFile(const char* name, CPictureRows& rows);
  // Writes the image in the format of the target's name (or, for a memory file, of the
  // image itself) through a new codec. The codec's result, 0 on any failure; the pixels
  // stay in place either way. A disk target is replaced only by a complete file.
  int SaveToFile(const char* name);
  int SaveToData(CDataFile* file);
  // The step behind both saves: `owned` nonzero hands `file` to the new codec.
  int Save(CDataFile* target, int owned);

  // Fills dst from src: dst's nonzero width, height and bytes per pixel are the wanted
  // result (0 takes src's). flags: kConvertFlip, kConvertSwapRedBlue, kConvertBoxAverage.
  // With flags 0 and an equal layout an empty dst shares src's pixels and palette (no
  // copy, not owned). Pixels (and, for a 1-byte dst from a paletted src, a palette) that
  // dst lacks are allocated from the common heap and are the caller's to free.
  // 1, or 0 (empty or malformed src, size over MaxImageBytes(), no memory).
  static int ConvertFrom(CImageBuf* dst, const CImageBuf* src, uint32_t flags);

  // Field order is part of the exchange area shared with the codecs.
  int32_t bytesPerPixel;  // 1 index or grey, 2 5:5:5, 3 RGB, 4 RGBA, 0 empty
  int32_t width;          // pixels per row
  int32_t height;         // rows
  int32_t quality;        // save quality (JPEG; TIFF below 100 means LZW)
  float dpi;              // dots per inch; 0 when unknown
  int32_t frames;         // frames stacked vertically (AVI); 1 otherwise
  uint8_t* palette;       // 768 bytes R, G, B for 1-byte images, or null
  uint8_t* pixels;        // rows top to bottom, width * bytesPerPixel bytes each
  CDataFile* file;        // the data file the codec reads or writes
  uint8_t* exif;          // raw APP1 segment of a JPEG file, or null
  CImgCodec* codec;       // codec attached by opening or saving, or null
};

// Format by name: "VIDEO"/"TWAIN" as whole names, else by the extension, else by the
// image (frames > 1 AVI, 1 byte GIF, 3 bytes JPEG, 4 bytes TGA). image may be null.
int ImageFormatFromName(const CImageBuf* image, const char* name);
// Format by the first bytes, the path's extension and a TGA 2.0 footer; the file is
// left at position 0.
int ImageFormatFromContent(CDataFile* file);
// Sets image->file and attaches a codec of `format`; `owned` nonzero makes the codec
// free the file. 1, or 0 for a format without codec.
int CreateCodec(CImageBuf* image, int format, CDataFile* file, int owned);
// Longest allowed shorter side of a loaded image, from the machine's physical memory.
int32_t MaxImageSide();
// After a load: shrinks an image whose shorter side exceeds MaxImageSide (box
// averaging). The shrunk pixels belong to the image's codec. Returns 0 when loadResult
// is 0 or the shrink fails (the image is then unchanged), else 1.
int CapImageSize(CImageBuf* image, int loadResult);
