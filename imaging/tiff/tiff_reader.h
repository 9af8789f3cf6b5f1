// Reads the first image of a TIFF file through libtiff, opened over a CDataFile.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

class CDataFile;
class CImageBuf;

class TiffReader {
 public:
  // What the first directory says, and how it loads.
  struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    float dpi = 0.0f;  // XResolution as stored; the unit is not consulted
    // Bytes per pixel of the loaded image, 0 when the picture cannot be loaded.
    int32_t bytesPerPixel = 0;
  };

  explicit TiffReader(CDataFile* file);

  // Opens the file through libtiff and reads the first directory; false when libtiff
  // refuses it or its compression is not one of none, LZW, PackBits, ThunderScan, NeXT.
  bool Open();
  const Layout& layout() const { return layout_; }
  // Reads every row into `pixels` (width x height x bytesPerPixel) and, for palette
  // images, the colour map into `palette` (768 bytes). False on any read error.
  bool ReadPixels(uint8_t* pixels, uint8_t* palette);

 private:
  struct Closer {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
  };

  int32_t LoadedBytesPerPixel() const;
  bool ReadColorMap(uint8_t* palette);
  bool ReadContiguous(uint8_t* pixels);
  bool ReadPlanes(uint8_t* pixels);
  void ConvertRow(const uint8_t* scan, uint32_t stride, uint32_t first, uint8_t* out,
                  uint32_t outStep) const;

  CDataFile* file_;
  std::unique_ptr<TIFF, Closer> tiff_;
  std::vector<uint8_t> scanline_;
  Layout layout_;
};
