// Reads and writes JPEG files through libjpeg over the image's data file, keeping the
// picture's APP1 (EXIF) segment for the EXIF reader.
#pragma once

#include <cstdint>

#include "imaging/image/capped_rows.h"
#include "imaging/image/img_codec.h"
#include "platform/jpeg_error_jump.h"

class CJpegCodec : public CImgCodec {
 public:
  explicit CJpegCodec(CImageBuf* image);
  ~CJpegCodec() override;  // destroys a decompressor left open by ReadHeader

  // Header and pixels: RGB files load as 3 bytes per pixel, grey files as 1 byte with a
  // grey-ramp palette, CMYK files as RGB. A picture beyond the side cap is shrunk while
  // it is decoded; one whose decoding would need more than kWorkingMemory of the
  // library's own (the whole-picture coefficients of a progressive file) is refused
  // before that memory is taken. 1, or 0 with MessageText() set.
  int Load() override;
  // Writes the image as a baseline JPEG of its quality (any layout is converted to RGB).
  // Sides above the format's limit are refused. 1, or 0 with MessageText() set.
  int Save() override;
  // Width, height, dpi and the EXIF block; bytes per pixel is reported as 3 even for grey
  // files. Leaves the decompressor open for Load. 1, or 0.
  int ReadHeader() override;
  // The pixels Load would give an uncapped picture, row by row into `rows` (grey files
  // as palette indices with the grey-ramp palette in the image), scaled down by the
  // inverse DCT as far as the least size `rows` asks for allows. 1, or 0 with
  // MessageText() set, or when `rows` refuses the picture.
  int LoadRows(CPictureRows& rows) override;

  // The most memory libjpeg may use for one picture besides our pixels: enough for the
  // coefficients of a progressive 4096 x 4096 colour picture with chroma halved both ways.
  static constexpr long kWorkingMemory = 56L << 20;

  // The last libjpeg error or refusal; empty after success.
  const char* MessageText() const { return message_; }

  // The APP1 marker processor: keeps the segment (length bytes and data) as the EXIF
  // block; the last APP1 segment of a file wins, except that a segment holding EXIF data
  // ("Exif\0\0") is kept over a later one that does not. A length below 2 captures nothing.
  static boolean ReadExifMarker(j_decompress_ptr info);

 private:
  enum State { kIdle = 0, kHeaderRead = 1, kLoaded = 2, kSaving = 3 };

  void SetupErrorManager(j_common_ptr info);
  void EmptyImage();
  // Decodes every row into `rows`, which offers a row (Row) and takes it back (RowDone).
  template <typename Rows>
  void ReadRows(Rows& rows);
  // Load's and LoadRows' first steps: the grey palette, the library's memory limit. False
  // (the decompressor destroyed) when the picture needs more than that.
  bool PrepareDecoding();
  // Sets the decoding scale to the smallest of n/8 that gives `rows` its least size.
  void ScaleForReceiver(CPictureRows& rows);
  bool PrepareRgbRows();
  void ReleaseRgbRows();

  jpeg_decompress_struct decompress_{};
  jpeg_compress_struct compress_{};
  // A fatal libjpeg error formats its text into message_ and jumps back into the running
  // codec operation.
  JpegErrorJump error_;
  char message_[JMSG_LENGTH_MAX] = {};
  uint8_t* exif_ = nullptr;    // the captured APP1 segment, HeapAlloc'd
  uint8_t* segment_ = nullptr; // an APP1 segment being read
  uint8_t* rgb_ = nullptr;     // Save's RGB rows: the image's own, or a converted copy
  bool rgbIsCopy_ = false;
  CappedRows rows_;            // Load's pixels, kept at the capped size
  int state_ = kIdle;
};
