// Codecs for names the system recognises but cannot read or write: every operation
// fails. HTML pages and presentations (HTM, HTML, PPT) and the live "VIDEO" source.
#pragma once

#include "imaging/image/img_codec.h"

class CHtmlCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;
};

class CVideoCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;
};

// Stands for AVI files until the movie codec is part of the library: an AVI name or a
// RIFF file opens, and loading or saving it fails.
class CAviPlaceholderCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;
};
